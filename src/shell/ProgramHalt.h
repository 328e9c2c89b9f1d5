#pragma once
// A fatal condition of the start-up: the boot stops at once, no window message is processed and
// QuitProg does not run; markers already written stay for the next start to find. The entry
// point catches it and ends the process with a non-zero exit code.

#include <QString>
#include <stdexcept>

class EProgramHalt : public std::runtime_error {
public:
    explicit EProgramHalt(const QString& Reason) : std::runtime_error(Reason.toStdString()), FReason(Reason) {}
    const QString& Reason() const { return FReason; }

private:
    QString FReason;
};

// The exit code of a halted program.
inline constexpr int ProgramHaltExitCode = 1;

// Shows Message as an error with the one answer "Abort" (through the kit's dialogs) and halts.
[[noreturn]] void HaltWithAbortMessage(const QString& Message);
