/*
 * Records uncaught exceptions and fatal signals, and can start the program again afterwards. For
 * an exception, the __cxa_throw hook keeps the stack of the throw, a catch block or the terminate
 * handler builds a TCrashReport from it, and Dispatch passes that to CrashReportHandler and, if
 * need be, to a window on the main thread. A fatal signal goes through raw system calls instead,
 * relying on paths, texts and argument lists that InstallCrashCapture, SetBugReportFolder and
 * AllowCrashRestart prepared earlier. Until AllowCrashRestart has run, a signal is reported but
 * starts nothing. A history file carries restart times and refusals from one run to the next.
 */
#include "platform/CrashCapture.h"
#include "kit/tvTextFile.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

extern char** environ;

TSeam<TExceptionHandler> CrashReportHandler;

namespace {

constexpr int MaxFrames = 64;
constexpr int SignalStackSize = 64 * 1024;
// The stack the fatal-signal handler runs on, for the life of the process.
alignas(16) char CrashCaptureSignalStack[SignalStackSize];
constexpr int LatePathSize = 4096;
constexpr int ReportExitCode = 1;
const int FatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

// ---- The stack of the last throw of each thread ----

struct TThrowStack {
    // Kept for comparison only and not owned: BuildCrashReport uses the frames when this address
    // equals that of the exception being handled.
    const void* Object = nullptr;
    void* Frames[MaxFrames];
    int Count = 0;
};
thread_local TThrowStack LastThrow;

std::atomic<bool> Installed{false};

// True while a report window is up; a report that arrives meanwhile gets no window of its own.
std::atomic<bool> ReportWindowOpen{false};

// ---- What the signal handler needs, made beforehand ----

char LateCrashPath[LatePathSize] = {};
// Stays false until AllowCrashRestart has the whole command line and environment ready, as the
// signal handler cannot build them itself.
std::atomic<bool> RestartAllowed{false};
bool ThisIsACrashRestart = false;
// Monotonic time, so that setting the system clock does not change how long this run appears to
// have lasted.
timespec StartedAt{};
// Fetched at installation because localtime_r may not be called in a signal handler; RawPrefix
// adds it to UTC.
long UtcOffsetSeconds = 0;
std::string RestartProgram;
std::vector<std::string> RestartArgumentStore;
std::vector<std::string> RestartEnvironmentStore;
// These two lists point into the strings of the two stores above and end with a null pointer, as
// execve requires. Changing a store afterwards would leave them dangling, so they are rebuilt
// together with it.
std::vector<char*> RestartArguments;
std::vector<char*> RestartEnvironment;
std::string VersionText;
// Whether the restart history leaves room for one more restart, where that history lies and what
// the log is told when a restart is not made; all set by AllowCrashRestart.
bool RestartsLeft = true;
std::string RestartHistoryPath;
std::string GuardRefusalText;
std::string LimitRefusalText;
// Set once std::terminate has recorded its exception: the abort that follows writes no second
// report.
volatile sig_atomic_t TerminateReported = 0;

// Turns a mangled name into its readable form, for example "St13runtime_error" into
// "std::runtime_error". A name that cannot be demangled is returned as it is. The buffer comes
// from malloc, hence the free, which accepts null.
QString Demangled(const char* Name)
{
    int Status = 0;
    char* Plain = abi::__cxa_demangle(Name, nullptr, nullptr, &Status);
    const QString Result = Status == 0 && Plain != nullptr ? QString::fromLocal8Bit(Plain) : QString::fromLocal8Bit(Name);
    std::free(Plain);
    return Result;
}

// "module(symbol+0x1f) [0x...]" with the symbol in its readable form.
QString FrameText(const char* Symbol)
{
    const QString Text = QString::fromLocal8Bit(Symbol);
    const qsizetype Open = Text.indexOf(QLatin1Char('('));
    const qsizetype Plus = Text.indexOf(QLatin1Char('+'), Open + 1);
    // In "app(_Z3foov+0x1f)" Open is 3 and Plus is 11, so the seven characters between them are
    // demangled to "foo()". In "app(+0x1f)" Plus is 4, there is no symbol to demangle, and the
    // text stays whole.
    if (Open < 0 || Plus <= Open + 1)
        return Text;
    const QByteArray Mangled = Text.mid(Open + 1, Plus - Open - 1).toLocal8Bit();
    return Text.left(Open + 1) + Demangled(Mangled.constData()) + Text.mid(Plus);
}

QStringList StackLines(void* const* Frames, int Count)
{
    QStringList Lines;
    // The result is a single malloc block holding the pointers and their strings, so one free
    // releases it all. It is null when memory runs out; the lines then carry their frame numbers
    // alone.
    char** Symbols = backtrace_symbols(Frames, Count);
    for (int i = 0; i < Count; ++i)
        Lines.append(QStringLiteral("#%1 ").arg(i) + (Symbols != nullptr ? FrameText(Symbols[i]) : QString()));
    std::free(Symbols);
    return Lines;
}

void ShowReportWindow(const TCrashReport& Report)
{
    // The exchange tests and sets the flag in one step; it is cleared as soon as the window has
    // been answered, before the answer is acted on.
    if (ReportWindowOpen.exchange(true))
        return;
    const QString Text = QStringLiteral("{bAn error occurred in Tarvex:}b\r\n") + Report.Message
                         + QStringLiteral("\r\n\r\nThe report has been written to the log file.");
    const QString Buttons = Report.ContinueBtnVisible ? CrashWindowButtons : CrashWindowButtonsNoContinue;
    const int Answer = PopupAskButtons(CrashWindowCaption, Text, Buttons);
    ReportWindowOpen = false;
    // Without the Continue button the other answers move up by one: restart is -2 with it and -1
    // without, close is -3 with it and -2 without. Any other answer lets the program run on.
    const int Offset = Report.ContinueBtnVisible ? 0 : 1;
    if (Answer == -2 + Offset)
        RestartAfterCrash();
    if (Answer == -3 + Offset) {
        LoggingClose(QStringLiteral("Program closed after an error"));
        std::_Exit(ReportExitCode);
    }
}

// Queues Work for the event loop of the main thread and returns without waiting for it. With no
// application object there is no loop to run it, and Work is dropped.
void CrashCapturePostToMainThread(std::function<void()> Work)
{
    if (QCoreApplication* App = QCoreApplication::instance())
        QMetaObject::invokeMethod(App, std::move(Work), Qt::QueuedConnection);
}

// Before an application object exists there is no thread to compare with, so the caller counts as
// the main thread.
bool CrashCaptureOnMainThread()
{
    const QCoreApplication* App = QCoreApplication::instance();
    return App == nullptr || QThread::currentThread() == App->thread();
}

// CrashReportHandler sees the report first, on the thread that failed. The window follows only if
// the handler left Handled false and the report is not fatal, since after a fatal one the process
// is about to abort.
void Dispatch(TCrashReport Report)
{
    bool Handled = false;
    if (const TExceptionHandler Handler = CrashReportHandler.Get())
        Handler(Report, Handled);
    if (Handled || Report.Fatal)
        return;
    // Windows belong to the main thread. A worker's report is copied into the queued call because
    // the worker may be finished before the window opens.
    if (Report.OnMainThread)
        ShowReportWindow(Report);
    else
        CrashCapturePostToMainThread([Report] { ShowReportWindow(Report); });
}

// ---- Raw writes for the signal handler: nothing here may allocate or lock ----

void RawWrite(int Fd, const char* Text)
{
    size_t Left = std::strlen(Text);
    while (Left > 0) {
        // write may accept only part of the text, so the loop goes on from where it stopped. An
        // interrupted call is repeated; any other error, or a write of nothing, ends the attempt
        // because there is nowhere to report it.
        const ssize_t Written = ::write(Fd, Text, Left);
        if (Written <= 0) {
            if (Written < 0 && errno == EINTR)
                continue;
            return;
        }
        Text += Written;
        Left -= size_t(Written);
    }
}

// Decimal (or, with Hex, hexadecimal) digits of Value into Buffer.
void NumberText(unsigned long Value, char* Buffer, int Base = 10, int MinDigits = 1)
{
    char Digits[32];
    int Count = 0;
    // The digits come out lowest first: 305 is collected as 5, 0, 3 and reversed into Buffer
    // below. The do loop gives zero its one digit, and 7 with MinDigits 2 becomes "07". Buffer
    // needs room for up to 31 digits and the closing zero.
    do {
        const unsigned Digit = unsigned(Value % unsigned(Base));
        Digits[Count++] = char(Digit < 10 ? '0' + Digit : 'a' + Digit - 10);
        Value /= unsigned(Base);
    } while (Value != 0 && Count < 31);
    while (Count < MinDigits && Count < 31)
        Digits[Count++] = '0';
    for (int i = 0; i < Count; ++i)
        Buffer[i] = Digits[Count - 1 - i];
    Buffer[Count] = '\0';
}

// The log's record prefix: "hh:nn:ss:zzz--" and the name padded to 20, " : ".
void RawPrefix(int Fd, bool Prefixed, const char* Name)
{
    if (!Prefixed)
        return;
    timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    // Seconds since local midnight: with a clock of 1000000000 and an offset of 7200 the remainder
    // is 13600, which splits into 03:46:40.
    const long Seconds = long((Now.tv_sec + UtcOffsetSeconds) % 86400);
    const long Parts[4] = {Seconds / 3600, (Seconds / 60) % 60, Seconds % 60, Now.tv_nsec / 1000000};
    char Text[64];
    char* At = Text;
    for (int i = 0; i < 4; ++i) {
        NumberText(unsigned(Parts[i]), At, 10, i == 3 ? 3 : 2);
        At += std::strlen(At);
        *At++ = i < 3 ? ':' : '-';
    }
    *At++ = '-';
    // The time takes 14 characters and the separator 3, so with the closing zero Text has room for
    // a Name of at most 46 characters.
    const size_t NameLength = std::strlen(Name);
    std::memcpy(At, Name, NameLength);
    At += NameLength;
    for (size_t i = NameLength; i < 20; ++i)
        *At++ = ' ';
    std::memcpy(At, " : ", 3);
    At += 3;
    *At = '\0';
    RawWrite(Fd, Text);
}

void RawLine(int Fd, bool Prefixed, const char* Name, const char* Text, const char* More = "")
{
    RawPrefix(Fd, Prefixed, Name);
    RawWrite(Fd, Text);
    RawWrite(Fd, More);
    RawWrite(Fd, "\r\n");
}

const char* SignalName(int Signal)
{
    switch (Signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    default: return "fatal signal";
    }
}

void WriteSignalReport(int Fd, bool Prefixed, int Signal, const siginfo_t* Info)
{
    static const char ReportName[] = "LogBugReport";
    RawLine(Fd, Prefixed, "ExceptionHandler", "=== ERROR");
    RawLine(Fd, Prefixed, ReportName, "executable : ", RestartProgram.c_str());
    RawLine(Fd, Prefixed, ReportName, "version : ", VersionText.c_str());
    RawLine(Fd, Prefixed, ReportName, "exception class : ", "signal");
    char Number[32];
    // si_addr is the address whose access failed for SIGSEGV and SIGBUS, and the failing
    // instruction for SIGFPE and SIGILL. Without Info the report shows 0.
    NumberText(Info != nullptr ? reinterpret_cast<unsigned long>(Info->si_addr) : 0UL, Number, 16);
    RawPrefix(Fd, Prefixed, ReportName);
    RawWrite(Fd, "exception message : Signal ");
    RawWrite(Fd, SignalName(Signal));
    RawWrite(Fd, " at address 0x");
    RawWrite(Fd, Number);
    RawWrite(Fd, "\r\n");
    NumberText(unsigned(syscall(SYS_gettid)), Number);
    RawLine(Fd, Prefixed, ReportName, "thread : ", Number);
    RawLine(Fd, Prefixed, ReportName, "stack trace :");
    void* Frames[MaxFrames];
    // The frames are written one by one with backtrace_symbols_fd, since backtrace_symbols would
    // allocate memory. Names therefore stay mangled here, and the handler's own frames come first
    // in the list.
    const int Count = backtrace(Frames, MaxFrames);
    for (int i = 0; i < Count; ++i) {
        RawPrefix(Fd, Prefixed, ReportName);
        NumberText(unsigned(i), Number);
        RawWrite(Fd, "#");
        RawWrite(Fd, Number);
        RawWrite(Fd, " ");
        // One symbol line, ended by a line feed of its own.
        backtrace_symbols_fd(&Frames[i], 1, Fd);
    }
    RawLine(Fd, Prefixed, ReportName, "");
}

// Why this crash does not start the program again; nullptr when it does.
const char* RestartRefusal()
{
    // The guard applies only to a run that was itself started after a crash: one that fails again
    // straight away would otherwise restart in a loop. The limit over the longer window is checked
    // after it.
    if (ThisIsACrashRestart) {
        timespec Now{};
        clock_gettime(CLOCK_MONOTONIC, &Now);
        if (Now.tv_sec - StartedAt.tv_sec < CrashRestartGuardSeconds)
            return GuardRefusalText.c_str();
    }
    return RestartsLeft ? nullptr : LimitRefusalText.c_str();
}

// A file opened for writing as the program's file door opens one, with calls a signal handler
// may make: a FIFO, a device or a folder under the name is refused (-1), never waited on.
int OpenRegularFileFromSignal(const char* Path, int Flags)
{
    // O_NONBLOCK makes opening a FIFO without a reader fail instead of hanging. What still opens
    // but is no regular file is caught by the fstat check below.
    const int Fd = ::open(Path, Flags | O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    struct stat Info {};
    if (Fd >= 0 && (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode))) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

// The next start finds the mark and tells the user.
void MarkRestartRefused()
{
    // Appending keeps the restart times already in the file; ReadRestartHistory recognises the
    // mark as a line of its own.
    const int Fd = OpenRegularFileFromSignal(RestartHistoryPath.c_str(), O_APPEND);
    if (Fd < 0)
        return;
    RawWrite(Fd, CrashRestartRefusedMark);
    RawWrite(Fd, "\r\n");
    ::close(Fd);
}

void StartAgainFromSignal()
{
    // _Fork skips the handlers registered with pthread_atfork, which fork would run and which
    // might wait on a lock the crashed program holds.
    const pid_t Child = _Fork();
    if (Child == 0) {
        sigset_t Nothing;
        sigemptyset(&Nothing);
        // The signal mask survives execve, so signals blocked at the moment of the crash would
        // stay blocked in the new program.
        sigprocmask(SIG_SETMASK, &Nothing, nullptr);
        execve(RestartProgram.c_str(), RestartArguments.data(), RestartEnvironment.data());
        // Reached only when execve failed. _exit leaves without running exit handlers or flushing
        // stdio buffers copied from the crashed parent.
        _exit(127);
    }
}

void FatalSignalHandler(int Signal, siginfo_t* Info, void*)
{
    // SA_RESETHAND resets only the signal that arrived. If SIGBUS strikes while SIGSEGV is being
    // handled, this function is entered again, skips the reporting and restart, and goes straight
    // to the default action.
    static volatile sig_atomic_t Entered = 0;
    if (Entered == 0) {
        Entered = 1;
        const bool Restart = RestartAllowed.load() && !RestartProgram.empty();
        // Decided before the report is written, so that the report can state why no restart
        // follows.
        const char* Refusal = Restart ? RestartRefusal() : nullptr;
        // The records the log still held in memory go first, so the report follows them.
        if (const int LogFd = LogFileDescriptor.load(); LogFd >= 0)
            LogFlushFromCrash(LogFd);
        // After std::terminate has recorded the exception, only the report is skipped; the
        // restart, or the mark of its refusal, is still dealt with below.
        if (TerminateReported == 0) {
            int Fd = LogFileDescriptor.load();
            bool Prefixed = true;
            bool OwnFile = false;
            // With no log open the report goes into a file of its own, which replaces the previous
            // one and carries no log prefixes. An empty path means that no folder has been set,
            // and only standard error gets a line.
            if (Fd < 0 && LateCrashPath[0] != '\0') {
                Fd = OpenRegularFileFromSignal(LateCrashPath, O_TRUNC);
                OwnFile = Fd >= 0;
                Prefixed = false;
            }
            if (Fd >= 0) {
                WriteSignalReport(Fd, Prefixed, Signal, Info);
                if (Refusal != nullptr)
                    RawLine(Fd, Prefixed, "ExceptionHandler", Refusal);
            }
            if (OwnFile)
                ::close(Fd);
            RawWrite(STDERR_FILENO, "Tarvex: ");
            RawWrite(STDERR_FILENO, SignalName(Signal));
            RawWrite(STDERR_FILENO, "\n");
        }
        if (Refusal != nullptr)
            MarkRestartRefused();
        else if (Restart)
            StartAgainFromSignal();
    }
    // The handler was installed to run once: the signal now takes its default course.
    std::signal(Signal, SIG_DFL);
    // SA_NODEFER leaves the signal unblocked, so raise takes effect here, and the process ends
    // with the signal's own status, with a core dump where the system allows one.
    raise(Signal);
}

void TerminateHandler()
{
    // terminate can also be called with no exception active; there is then nothing to describe,
    // and the abort below leaves the report to the signal handler.
    if (std::current_exception()) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (...) {
            TCrashReport Report = BuildCrashReport(CrashCaptureOnMainThread() ? QStringLiteral("main") : QStringLiteral("worker"));
            Report.Fatal = true;
            Dispatch(Report);
            // Set only after Dispatch has returned: a fatal signal during the dispatch still gets
            // a report of its own.
            TerminateReported = 1;
        }
    }
    std::abort();
}

// ---- The history of restarts after a crash ----

struct TRestartHistory {
    QList<QDateTime> Restarts;
    bool Refused = false;
    bool Damaged = false;
};

// Reads one UTC time per line, plus the refusal mark if present. A file that cannot be read gives
// an empty history, the same as no restarts so far.
TRestartHistory ReadRestartHistory(const QString& FileName)
{
    TRestartHistory History;
    const TBoundedFile File = ReadFileOfKind(FileName, TFileKind::CrashState);
    if (!File.Read)
        return History;
    for (const QByteArray& Raw : File.Bytes.split('\n')) {
        const QString Line = QString::fromLatin1(Raw).trimmed();
        if (Line.isEmpty())
            continue;
        if (Line == QLatin1String(CrashRestartRefusedMark)) {
            History.Refused = true;
            continue;
        }
        const QDateTime At = QDateTime::fromString(Line, Qt::ISODateWithMs);
        // One unreadable line discards the whole history, including the times and the mark already
        // read. Damaged makes RecordCrashRestart write the file anew.
        if (!At.isValid()) {
            TRestartHistory Empty;
            Empty.Damaged = true;
            return Empty;
        }
        History.Restarts.append(At.toUTC());
    }
    return History;
}

// Writes the times first and the mark last, in the form ReadRestartHistory expects. A failure is
// returned as false and not thrown, because the callers carry on without the file.
bool WriteRestartHistory(const QString& FileName, const TRestartHistory& History)
{
    try {
        SafeWriteTextFile(FileName, [&History](TTextFile& File) {
            for (const QDateTime& At : History.Restarts)
                File.WriteLine(At.toUTC().toString(Qt::ISODateWithMs));
            if (History.Refused)
                File.WriteLine(QLatin1String(CrashRestartRefusedMark));
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Every throw of the program passes here first, so that a report can show where an exception
// came from and not only where it was caught.
namespace __cxxabiv1 {
// Takes the place of the C++ runtime's function of the same name, so a throw in the program's code
// lands here. The stack must be taken now, since unwinding destroys it before any catch block
// runs.
extern "C" [[noreturn]] void __cxa_throw(void* Object, std::type_info* Type, void (*Destructor)(void*))
{
    using TRealThrow = void (*)(void*, std::type_info*, void (*)(void*));
    // RTLD_NEXT finds the runtime's own __cxa_throw behind this one; it does the actual throwing
    // and does not return. The lookup is made once, at the first throw.
    static const TRealThrow RealThrow = reinterpret_cast<TRealThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    // The first frame is this function itself.
    LastThrow.Object = Object;
    LastThrow.Count = backtrace(LastThrow.Frames, MaxFrames);
    RealThrow(Object, Type, Destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1


void InstallCrashCapture()
{
    // Later calls do nothing, so the start time and the handlers of the first call stay in force.
    if (Installed.exchange(true))
        return;
    clock_gettime(CLOCK_MONOTONIC, &StartedAt);
    const time_t Now = time(nullptr);
    tm Local{};
    localtime_r(&Now, &Local);
    UtcOffsetSeconds = Local.tm_gmtoff;
    VersionText = (ExeVersion + QLatin1Char('.') + ExeRelease).toStdString();
    // The path is available only once the application object exists; if it does not yet,
    // AllowCrashRestart fills it in later.
    if (QCoreApplication::instance() != nullptr)
        RestartProgram = QCoreApplication::applicationFilePath().toStdString();
    // backtrace() loads its unwinder at the first call: done now, not inside a signal.
    void* Warm[2];
    backtrace(Warm, 2);

    std::set_terminate(TerminateHandler);

    // A stack overflow leaves no stack for the handler: it runs on its own.
    stack_t Stack{};
    // The alternate stack applies to the calling thread alone, as sigaltstack works per thread,
    // whereas the signal handlers set below hold for the whole process.
    Stack.ss_sp = CrashCaptureSignalStack;
    Stack.ss_size = SignalStackSize;
    sigaltstack(&Stack, nullptr);
    struct sigaction Action{};
    Action.sa_sigaction = FatalSignalHandler;
    sigemptyset(&Action.sa_mask);
    // SA_SIGINFO delivers the failing address, SA_ONSTACK selects the stack set above,
    // SA_RESETHAND restores the default action on entry, and SA_NODEFER lets the raise at the end
    // of the handler act at once.
    Action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (const int Signal : FatalSignals)
        sigaction(Signal, &Action, nullptr);
}

bool TCrashCatchingApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        // Qt's event loop does not support exceptions passing through it, so they stop here. The
        // event counts as not handled, and the program runs on unless the report window ends it.
        ReportCurrentException(QStringLiteral("main"));
        return false;
    }
}

// An exception leaving a thread's function would call std::terminate and end the whole program.
// Here it is reported under ThreadName, and the function returns normally, without the rest of
// Body.
void GuardThread(const QString& ThreadName, const std::function<void()>& Body)
{
    try {
        Body();
    } catch (...) {
        ReportCurrentException(ThreadName);
    }
}

// Call this only while an exception is being handled: the bare throw below raises that exception
// again to read its message, and with none active it would end in std::terminate.
TCrashReport BuildCrashReport(const QString& ThreadName)
{
    TCrashReport Report;
    Report.OnMainThread = CrashCaptureOnMainThread();
    const std::type_info* Type = abi::__cxa_current_exception_type();
    Report.ExceptionClass = Type != nullptr ? Demangled(Type->name()) : QStringLiteral("unknown");
    try {
        throw;
    } catch (const std::exception& Error) {
        Report.Message = QString::fromUtf8(Error.what());
    } catch (...) {
        Report.Message = QStringLiteral("an exception of class ") + Report.ExceptionClass;
    }
    QStringList Lines;
    Lines << QStringLiteral("date/time : ") + NowDateTime().toString(QStringLiteral("yyyy-MM-dd, HH:mm:ss:zzz"))
          << QStringLiteral("executable : ") + QString::fromStdString(RestartProgram)
          << QStringLiteral("version : ") + ExeVersion + QLatin1Char('.') + ExeRelease
          << QStringLiteral("thread : ") + ThreadName
          << QStringLiteral("exception class : ") + Report.ExceptionClass
          << QStringLiteral("exception message : ") + Report.Message
          << QStringLiteral("stack trace of the throw :");
    // The stack recorded belongs to this exception only when it was thrown last on this thread
    // (an exception of the C++ library's own code does not pass our hook). libstdc++'s
    // exception_ptr holds nothing but the address of the thrown object.
    const std::exception_ptr Current = std::current_exception();
    const void* Object = nullptr;
    // The copy below reads the exception_ptr as a bare address, so the build must fail if the two
    // ever differ in size.
    static_assert(sizeof(Current) == sizeof(Object));
    std::memcpy(&Object, &Current, sizeof(Object));
    if (Object != nullptr && Object == LastThrow.Object)
        Lines << StackLines(LastThrow.Frames, LastThrow.Count);
    else
        Lines << QStringLiteral("(not recorded)");
    Report.Text = Lines.join(QStringLiteral("\r\n"));
    return Report;
}

void ReportCurrentException(const QString& ThreadName) { Dispatch(BuildCrashReport(ThreadName)); }

void SetBugReportFolder(const QString& Folder)
{
    const QByteArray Path = (Folder.isEmpty() ? QString() : Folder + QLatin1Char('/') + BugReportFileName).toLocal8Bit();
    // Limits the path to 4095 bytes, so the closing zero still fits. An empty Folder gives an
    // empty path, which turns the separate report file off.
    const size_t Length = std::min<size_t>(size_t(Path.size()), LatePathSize - 1);
    LateCrashPath[0] = '\0';
    std::memcpy(LateCrashPath, Path.constData(), Length);
    LateCrashPath[Length] = '\0';
}

// Reads the mark and removes it, so processes started from here do not inherit it. A second call
// therefore returns false.
bool TakeCrashRestartIndication()
{
    const bool Restarted = qEnvironmentVariableIsSet(CrashRestartVariable);
    qunsetenv(CrashRestartVariable);
    return Restarted;
}

// Drops outdated times, adds this start if it is a restart, and returns whether the count is still
// below the limit. The refusal mark is kept for TakeCrashRestartRefusal.
bool RecordCrashRestart(const QString& HistoryFile, bool ThisIsARestart)
{
    const QString Name = QStringLiteral("RecordCrashRestart");
    TRestartHistory History = ReadRestartHistory(HistoryFile);
    const QDateTime Now = NowDateTime().toUTC();
    const QDateTime Since = Now.addSecs(-qint64(CrashRestartWindowMinutes) * 60);
    // A time after now is no guide either: the clock was put back since.
    const qsizetype Gone = History.Restarts.removeIf([&](const QDateTime& At) { return At <= Since || At > Now; });
    if (ThisIsARestart)
        History.Restarts.append(Now);
    // The file is written only when its content changes. If that fails, the count in memory still
    // decides the result.
    if ((Gone > 0 || ThisIsARestart || History.Damaged) && !WriteRestartHistory(HistoryFile, History))
        LogText(Name, QStringLiteral("Unable to write ") + HistoryFile);
    const bool Left = History.Restarts.size() < CrashRestartLimit;
    LogText(Name, QStringLiteral("Restarts after a crash within the last %1 minutes: %2 of %3")
                      .arg(CrashRestartWindowMinutes)
                      .arg(History.Restarts.size())
                      .arg(CrashRestartLimit)
                      + (Left ? QString() : QStringLiteral(", a further crash will not start the program again")));
    return Left;
}

// Clears the mark while keeping the restart times, so one refusal is announced once. The result is
// true even if the file could not be rewritten.
bool TakeCrashRestartRefusal(const QString& HistoryFile)
{
    TRestartHistory History = ReadRestartHistory(HistoryFile);
    if (!History.Refused)
        return false;
    History.Refused = false;
    WriteRestartHistory(HistoryFile, History);
    return true;
}

// Prepares everything the signal handler needs for a restart, as it may not allocate memory
// itself. The history is updated first, so this run's own restart already counts towards the
// limit.
void AllowCrashRestart(bool ThisIsARestart, const QString& HistoryFile)
{
    ThisIsACrashRestart = ThisIsARestart;
    RestartsLeft = RecordCrashRestart(HistoryFile, ThisIsARestart);
    RestartHistoryPath = QFile::encodeName(HistoryFile).toStdString();
    GuardRefusalText = QStringLiteral("Not started again: the crash came within %1 seconds of a restart after a crash")
                           .arg(CrashRestartGuardSeconds)
                           .toStdString();
    LimitRefusalText = QStringLiteral("Not started again: %1 restarts after a crash within the last %2 minutes")
                           .arg(CrashRestartLimit)
                           .arg(CrashRestartWindowMinutes)
                           .toStdString();
    if (RestartProgram.empty() && QCoreApplication::instance() != nullptr)
        RestartProgram = QCoreApplication::applicationFilePath().toStdString();
    RestartArgumentStore.clear();
    RestartArgumentStore.push_back(RestartProgram);
    const QStringList Arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < Arguments.size(); ++i)
        RestartArgumentStore.push_back(Arguments.at(i).toStdString());
    RestartEnvironmentStore.clear();
    const std::string Mark = std::string(CrashRestartVariable) + '=';
    // An inherited mark is left out before a new one is added, so the new program finds the
    // variable exactly once.
    for (char** Entry = environ; Entry != nullptr && *Entry != nullptr; ++Entry)
        if (std::strncmp(*Entry, Mark.c_str(), Mark.size()) != 0)
            RestartEnvironmentStore.emplace_back(*Entry);
    RestartEnvironmentStore.push_back(Mark + '1');
    RestartArguments.clear();
    // The pointers are taken only after the store is full, because push_back can move the strings.
    for (std::string& Argument : RestartArgumentStore)
        RestartArguments.push_back(Argument.data());
    RestartArguments.push_back(nullptr);
    RestartEnvironment.clear();
    for (std::string& Entry : RestartEnvironmentStore)
        RestartEnvironment.push_back(Entry.data());
    RestartEnvironment.push_back(nullptr);
    // Set last, after the lists are complete, since from here on the signal handler may use them.
    RestartAllowed = true;
}

// The restart chosen in the report window. It runs in ordinary code and may use QProcess; neither
// the guard time nor the limit is checked, as the user asked for it. The variable lets the new
// process recognise itself as a restart.
void RestartAfterCrash()
{
    QProcess Process;
    Process.setProgram(QCoreApplication::applicationFilePath());
    Process.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(CrashRestartVariable), QStringLiteral("1"));
    Process.setProcessEnvironment(Environment);
    Process.startDetached();
    // _Exit runs no destructors or exit handlers, so the log has to be closed beforehand.
    LoggingClose(QStringLiteral("Program restarted after an error"));
    std::_Exit(ReportExitCode);
}
