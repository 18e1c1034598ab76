/*
 * Saves and restores a form's position and chosen control values in an ini file, in a section
 * named after the form's objectName. StoredProperty pairs a key with getter and setter closures;
 * FormStorage writes or reads its list of them and, optionally, the location keys. FormStateKeeper
 * watches the form's events: it restores every storage on the first show, and saves them once a
 * close is accepted or the keeper is destroyed. Each value goes straight to the file through
 * IniFile.
 */
#include "FormStorage.h"

#include "ErrorBox.h"
#include "Errors.h"
#include "IniFile.h"
#include "StrToInt.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

namespace {

const QString versionKey = QStringLiteral("FormVersion");
const QString flagsKey = QStringLiteral("Flags");
const QString pixelsKey = QStringLiteral("PixelsPerInch");
const QString minMaxKey = QStringLiteral("MinMaxPos");
const QString normKey = QStringLiteral("NormPos");

int pixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rounded to whole dots, and 96 without a primary screen; restoreLocation compares it with the
    // saved PixelsPerInch.
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

// Keeps one location per desktop size in the same file.
QString desktopSuffix()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->virtualGeometry().size() : QSize();
    // A 1920 by 1080 virtual desktop gives "(1920x1080)"; with no screen the invalid size gives
    // "(-1x-1)".
    return QStringLiteral("(%1x%2)").arg(desktop.width()).arg(desktop.height());
}

std::optional<bool> readBoolean(const QString& text)
{
    static const QStringList ticked{QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("Y")};
    static const QStringList unticked{QStringLiteral("FALSE"), QStringLiteral("NO"), QStringLiteral("N")};
    // Words first, in any case, then any integer, nonzero meaning true: "yes" and "1" tick, "0"
    // and "$0" untick, and other text gives nothing.
    if (ticked.contains(text, Qt::CaseInsensitive))
        return true;
    if (unticked.contains(text, Qt::CaseInsensitive))
        return false;
    if (const auto number = tryStrToInt(text))
        return *number != 0;
    return std::nullopt;
}

// The window's outer rectangle as it is when neither minimised nor maximised.
QRect normalFrame(const QWidget* form)
{
    const QRect frame = form->frameGeometry();
    const QRect normal = form->normalGeometry();
    // Without a minimised, maximised or full-screen state, or without a recorded normal geometry,
    // the current frame is the answer.
    if (!(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) || normal.isEmpty())
        return frame;
    const QRect client = form->geometry();
    // normalGeometry covers the client area only, so the frame's border offsets are added: a frame
    // 8 px left of the client makes the left edge normal.left - 8.
    return normal.adjusted(frame.left() - client.left(), frame.top() - client.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
}

} // namespace

StoredProperty StoredProperty::boolean(QString key, std::function<bool()> get, std::function<void(bool)> set)
{
    return {std::move(key), Kind::Bool, std::move(get), std::move(set), {}, {}};
}

StoredProperty StoredProperty::text(QString key, std::function<QString()> get,
                                    std::function<void(const QString&)> set)
{
    return {std::move(key), Kind::Text, {}, {}, std::move(get), std::move(set)};
}

StoredProperty StoredProperty::checked(QAbstractButton* box)
{
    // The key is the objectName plus "_Checked", so two buttons with the same name share one key.
    return boolean(
        box->objectName() + QStringLiteral("_Checked"), [box] { return box->isChecked(); },
        [box](bool value) { box->setChecked(value); });
}

StoredProperty StoredProperty::text(QLineEdit* edit)
{
    return text(
        edit->objectName() + QStringLiteral("_Text"), [edit] { return edit->text(); },
        [edit](const QString& value) { edit->setText(value); });
}

FormStorage::FormStorage(QWidget* form, QString iniFileName, bool storesLocation, QList<StoredProperty> properties)
    : m_form(form)
    , m_iniFileName(std::move(iniFileName))
    , m_storesLocation(storesLocation)
    , m_properties(std::move(properties))
{
}

void FormStorage::restore() const
{
    const IniFile ini(m_iniFileName);
    const QString section = m_form->objectName();
    if (m_storesLocation)
        restoreLocation(ini, section);
    for (const StoredProperty& property : m_properties) {
        // A key absent from the file leaves the control as it is; a boolean value that readBoolean
        // rejects is skipped as well.
        const auto value = ini.ReadValue(section, property.key);
        if (!value)
            continue;
        if (property.kind == StoredProperty::Kind::Text) {
            property.setText(*value);
        } else if (const auto ticked = readBoolean(*value)) {
            property.setBool(*ticked);
        }
    }
}

void FormStorage::restoreLocation(const IniFile& ini, const QString& section) const
{
    // Flags and MinMaxPos are kept in the file only: Qt has no minimised-icon position to apply.
    const QString text = ini.ReadValue(section, normKey + desktopSuffix())
                             .value_or(ini.ReadString(section, normKey, QString()));
    if (text.isEmpty())
        return;
    // A location saved at another resolution, or without one, would put the window elsewhere.
    const auto savedPixels = ini.ReadValue(section, pixelsKey);
    // An unparsable PixelsPerInch gives an empty optional, which compares unequal and stops the
    // move.
    if (!savedPixels || tryStrToInt(*savedPixels) != pixelsPerInch())
        return;

    QRect frame = m_form->frameGeometry();
    // Spaces count as commas, so "10, 20,110,220" gives four words; only the first two are used
    // and the stored size is ignored.
    const QStringList words =
        QString(text).replace(QLatin1Char(' '), QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QPoint topLeft = frame.topLeft();
    if (words.size() > 0)
        topLeft.setX(tryStrToInt(words.at(0)).value_or(topLeft.x()));
    if (words.size() > 1)
        topLeft.setY(tryStrToInt(words.at(1)).value_or(topLeft.y()));
    frame.moveTopLeft(topLeft);
    // Moves only when both corners of the current-size frame at the new place lie on a screen.
    if (!QGuiApplication::screenAt(frame.topLeft()) || !QGuiApplication::screenAt(frame.bottomRight()))
        return;
    m_form->move(topLeft);
}

void FormStorage::save() const
{
    IniFile ini(m_iniFileName);
    const QString section = m_form->objectName();
    // One try covers every write, so the first refused write also skips the storage's remaining
    // keys.
    try {
        ini.WriteString(section, versionKey, QStringLiteral("0"));
        if (m_storesLocation)
            saveLocation(ini, section);
        for (const StoredProperty& property : m_properties) {
            const bool isText = property.kind == StoredProperty::Kind::Text;
            const QString value = isText ? property.getText()
                                         : property.getBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            ini.WriteString(section, property.key, value);
        }
    } catch (const EIniFileException&) {
        // The saved state is a convenience: a file that cannot be written must not stop the close.
    }
}

void FormStorage::saveLocation(IniFile& ini, const QString& section) const
{
    const QRect frame = normalFrame(m_form);
    // Right and bottom are one past the last pixel: a frame at 10,20 sized 100 by 200 gives
    // "10,20,110,220".
    const QString normal = QStringLiteral("%1,%2,%3,%4")
                               .arg(frame.left())
                               .arg(frame.top())
                               .arg(frame.left() + frame.width())
                               .arg(frame.top() + frame.height());
    // What Windows reports for a window that has never been minimised or maximised.
    const QString minMax = QStringLiteral("-1,-1,-1,-1");
    const QString suffix = desktopSuffix();

    // Each location key is written with and without the desktop suffix; the plain one is what
    // restoreLocation falls back to on other desktop sizes.
    ini.WriteInteger(section, flagsKey, 0);
    ini.WriteInteger(section, pixelsKey, pixelsPerInch());
    ini.WriteString(section, minMaxKey + suffix, minMax);
    ini.WriteString(section, minMaxKey, minMax);
    ini.WriteString(section, normKey + suffix, normal);
    ini.WriteString(section, normKey, normal);
}

FormStateKeeper::FormStateKeeper(QWidget* form, QList<FormStorage*> restoreOrder, QList<FormStorage*> saveOrder)
    : m_form(form)
    , m_restoreOrder(std::move(restoreOrder))
    , m_saveOrder(std::move(saveOrder))
{
    // The filter sees the form's events before the form itself does.
    form->installEventFilter(this);
}

FormStateKeeper::~FormStateKeeper()
{
    // Saves on destruction only after a restore, and only when no accepted close has saved
    // already, so state is never written before it was read nor twice.
    if (m_form && m_restored && !m_savedSinceRestore)
        saveAll();
}

bool FormStateKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_form)
        return false;
    // Restores once, on the first Show; later shows keep whatever the user has set.
    if (event->type() == QEvent::Show && !m_restored) {
        m_restored = true;
        // An exception in one storage ends the loop, leaving later storages unrestored, and is
        // shown in the error box.
        guarded([this] {
            for (const FormStorage* storage : std::as_const(m_restoreOrder))
                storage->restore();
        });
        return false;
    }
    // The close event is sent to the form again with m_deliveringClose set, so this filter lets
    // that nested delivery pass instead of looping.
    if (event->type() == QEvent::Close && !m_deliveringClose) {
        // Only the form's own close handling knows whether the close goes ahead, so it runs first.
        {
            const QScopedValueRollback delivering(m_deliveringClose, true);
            QCoreApplication::sendEvent(m_form, event);
        }
        // Saving needs an accepted close and a prior restore, so a form closed before it was ever
        // shown leaves its file as is; returning true stops Qt delivering the original close a
        // second time.
        if (event->isAccepted() && m_restored)
            saveAll();
        return true;
    }
    return false;
}

void FormStateKeeper::saveAll()
{
    // Set before saving, so even a failing save counts and the destructor does not repeat it.
    m_savedSinceRestore = true;
    guarded([this] {
        for (const FormStorage* storage : std::as_const(m_saveOrder))
            storage->save();
    });
}
