#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's failures carry a user-facing message, as the default error box shows it.
class AppException : public std::exception
{
public:
    explicit AppException(QString message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

    // The default error box adds a full stop to most messages; a few classes keep theirs bare.
    virtual bool addsFullStop() const { return true; }

private:
    QString m_message;
    QByteArray m_what;
};

// A text that does not convert to a number or a date.
class EConvertError : public AppException
{
public:
    using AppException::AppException;
};

// A write to an ini file that the file system refused.
class EIniFileException : public AppException
{
public:
    using AppException::AppException;
};

// A registry key or value that could not be written.
class ERegistryException : public AppException
{
public:
    using AppException::AppException;
    bool addsFullStop() const override { return false; }
};

// Any failure of the database connection, the server or the dataset layer.
class EDatabaseError : public AppException
{
public:
    using AppException::AppException;
};

// A JSON text that does not parse or lacks the member asked for.
class EJSONException : public AppException
{
public:
    using AppException::AppException;
};
