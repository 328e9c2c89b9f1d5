#pragma once
// The errors the kit raises to its callers: a text that is not a number, and a failure of a file.

#include <QString>
#include <stdexcept>

class ETarvexError : public std::runtime_error {
public:
    explicit ETarvexError(const QString& Message)
        : std::runtime_error(Message.toStdString()), FMessage(Message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A text that should hold a number does not.
class EConvertError : public ETarvexError {
public:
    using ETarvexError::ETarvexError;
};

// A file could not be opened, read or written. Reason is the operating system's own words for
// the failure ("No space left on device"), empty when the failure was none of the system's.
class EInOutError : public ETarvexError {
public:
    explicit EInOutError(const QString& Message, int Code = 0, const QString& Reason = QString())
        : ETarvexError(Message), FCode(Code), FReason(Reason) {}
    int Code() const { return FCode; }
    const QString& Reason() const { return FReason; }

private:
    int FCode;
    QString FReason;
};
