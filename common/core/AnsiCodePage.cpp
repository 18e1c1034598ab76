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
    // Windows converts one UTF-16 unit at a time: each half of a surrogate pair, and a lone half, becomes
    // the default character, where the encoder would give one for the pair and drop a lone half.
    QString units = text;
    for (QChar& c : units) {
        if (c.isSurrogate())
            c = QLatin1Char('?');
    }
    QStringEncoder encoder("windows-874", QStringConverter::Flag::Stateless);
    return encoder.encode(units);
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
