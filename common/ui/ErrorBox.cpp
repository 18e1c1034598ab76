/*
 * Builds the default error box from a title derived from the executable name, the message with a
 * possible full stop added, and a stop-icon MessageBox; the exception overload takes the message
 * and full-stop rule from AppException subclasses.
 */
#include "ErrorBox.h"

#include "Errors.h"
#include "MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

QString programTitle()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString defaultErrorText(const QString& message, bool addFullStop)
{
    QString text = message;
    // Compares UTF-16 values: "Done!" ends in '!', which sorts before '.', and stays bare, while
    // "Failed" becomes "Failed.". The stop is added before the NUL cut, so a message with an
    // embedded NUL loses it.
    if (addFullStop && !text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

void showDefaultError(const QString& message, bool addFullStop)
{
    MessageBox::show(nullptr, programTitle(), defaultErrorText(message, addFullStop), MessageBox::Icon::Stop);
}

void showDefaultError(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        showDefaultError(app->message(), app->addsFullStop());
    else
        showDefaultError(QString::fromLocal8Bit(error.what()));
}
