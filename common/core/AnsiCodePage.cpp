#include "AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include "win_codepage.h"
#endif

QByteArray toAnsi(const QString& text)
{
#ifdef Q_OS_WIN
    const std::string bytes = winToAnsi(text.toStdWString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
#else
    QStringEncoder encoder("windows-874", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
#endif
}

QString fromAnsi(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(winFromAnsi(std::string(bytes.constData(), size_t(bytes.size()))));
#else
    QStringDecoder decoder("windows-874", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
#endif
}
