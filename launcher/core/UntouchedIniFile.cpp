#include "UntouchedIniFile.h"

#include <QFile>
#include <QSaveFile>

UntouchedIniFile::UntouchedIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
    QFile file(m_fileName);
    if (!file.exists())
        m_content = QByteArray();
    else if (file.open(QIODevice::ReadOnly))
        m_content = file.readAll();
}

UntouchedIniFile::~UntouchedIniFile()
{
    if (!m_content)
        return;
    // Like every write of the form state, a failure here is not worth a message.
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(*m_content);
        file.commit();
    }
}
