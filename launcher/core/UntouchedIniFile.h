#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// An ini storage that nothing writes a value into: it reads its file when created and writes the
// same content back when it goes, so after the first run the (empty) file lies there.
class UntouchedIniFile
{
public:
    explicit UntouchedIniFile(QString fileName);
    ~UntouchedIniFile();
    UntouchedIniFile(const UntouchedIniFile&) = delete;
    UntouchedIniFile& operator=(const UntouchedIniFile&) = delete;

private:
    QString m_fileName;
    // Nothing when the file was there but could not be read: then it is left as it is.
    std::optional<QByteArray> m_content;
};
