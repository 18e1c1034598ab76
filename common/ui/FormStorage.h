#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class IniFile;
class QAbstractButton;
class QLineEdit;
class QWidget;

// One control property kept in the form-state ini, under the key component + "_" + property.
// The setter is the form's own, so a check box set here fires whatever the form connected to it.
struct StoredProperty
{
    enum class Kind { Bool, Text };

    QString key;
    Kind kind = Kind::Text;
    std::function<bool()> getBool;
    std::function<void(bool)> setBool;
    std::function<QString()> getText;
    std::function<void(const QString&)> setText;

    static StoredProperty boolean(QString key, std::function<bool()> get, std::function<void(bool)> set);
    static StoredProperty text(QString key, std::function<QString()> get, std::function<void(const QString&)> set);
    // objectName + "_Checked", through isChecked/setChecked.
    static StoredProperty checked(QAbstractButton* box);
    // objectName + "_Text", through text/setText.
    static StoredProperty text(QLineEdit* edit);
};

// The saved state of one form in an ini file: section = the form's objectName, with "FormVersion",
// the window location when asked for, and the stored properties in their order.
//
// Booleans are written "TRUE"/"FALSE" and read as ticked for TRUE, YES, Y or a whole number other
// than 0, unticked for FALSE, NO, N or 0, in any case; any other value is skipped. A missing file or
// key leaves the control as it is. Write errors are dropped without a message.
class FormStorage
{
public:
    FormStorage(QWidget* form, QString iniFileName, bool storesLocation, QList<StoredProperty> properties);

    // The location first (only its top-left; the window keeps its size), then the properties.
    void restore() const;
    void save() const;

private:
    void restoreLocation(const IniFile& ini, const QString& section) const;
    void saveLocation(IniFile& ini, const QString& section) const;

    QWidget* m_form;
    QString m_iniFileName;
    bool m_storesLocation;
    QList<StoredProperty> m_properties;
};

// Runs a form's storages at the form's own moments: every restore once, at the first show event,
// before the form's show handling and before it is on the screen; every save when a close request
// is accepted, or when the keeper goes with the form without a save since the restore. A form that
// was never shown saves nothing, so its defaults never overwrite the saved state.
//
// The storages and the controls must outlive the keeper: make it a member of the form declared after
// the storages (never a child object, which would go after the controls).
//
// Two storages on one file, restored and saved in different orders:
//
//     class Tstart_f : public QWidget {
//         ...
//         std::unique_ptr<FormStorage> JvFormStorage1, JvFormStorage2;
//         std::unique_ptr<FormStateKeeper> m_formState;
//     };
//
//     Tstart_f::Tstart_f()
//     {
//         setObjectName("start_f");
//         ...create cxCheckBox1 and set_number; connect(cxCheckBox1, &QCheckBox::toggled, ...)...
//         const QString ini = besideExecutable("Sorbel_FORM.ini");
//         JvFormStorage1 = std::make_unique<FormStorage>(this, ini, true,
//             QList{StoredProperty::text(set_number)});
//         JvFormStorage2 = std::make_unique<FormStorage>(this, ini, false,
//             QList{StoredProperty::checked(cxCheckBox1), StoredProperty::text(set_number)});
//         m_formState = std::make_unique<FormStateKeeper>(this,
//             QList{JvFormStorage2.get(), JvFormStorage1.get()},   // restore order
//             QList{JvFormStorage1.get(), JvFormStorage2.get()});  // save order
//     }
//
// A form with one storage passes the same one-element list twice.
class FormStateKeeper : public QObject
{
    Q_OBJECT

public:
    FormStateKeeper(QWidget* form, QList<FormStorage*> restoreOrder, QList<FormStorage*> saveOrder);
    ~FormStateKeeper() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveAll();

    QPointer<QWidget> m_form;
    QList<FormStorage*> m_restoreOrder;
    QList<FormStorage*> m_saveOrder;
    bool m_restored = false;
    bool m_savedSinceRestore = false;
    bool m_deliveringClose = false;
};
