#pragma once
// A settable routine or object: the one way a unit lets a later subsystem, the main window or a
// test put something in its place. A seam is a global named for what it holds (EditLog,
// DialogResponder); the program sets it for good through the one-line setter beside it
// (SetEditLogRoutine, SetDialogResponder), and a seam that only tests set has none. A test, or
// code that needs a setting only for a while, sets it through TScopedSeam, which puts the
// previous setting back when its scope ends. A seam may be read and set from any thread.

#include <mutex>
#include <utility>

template <typename T>
class TSeam {
public:
    TSeam() = default;
    explicit TSeam(T Initial) : FValue(std::move(Initial)) {}
    TSeam(const TSeam&) = delete;
    TSeam& operator=(const TSeam&) = delete;

    // A copy of what is set, so a caller may use it while another thread sets the seam.
    T Get() const
    {
        std::lock_guard<std::mutex> Lock(FLock);
        return FValue;
    }
    // Runs Action on what is set while no other thread may change it: for a use that must end
    // before the setting's old value may go away.
    template <typename F>
    decltype(auto) Use(F&& Action) const
    {
        std::lock_guard<std::mutex> Lock(FLock);
        return std::forward<F>(Action)(FValue);
    }
    void Set(T Value) { Exchange(std::move(Value)); }
    // Sets Value and gives back what it replaces.
    T Exchange(T Value)
    {
        std::lock_guard<std::mutex> Lock(FLock);
        return std::exchange(FValue, std::move(Value));
    }

private:
    mutable std::mutex FLock;
    T FValue{};
};

// Sets a seam for as long as it lives, then restores the setting it found.
template <typename T>
class [[nodiscard]] TScopedSeam {
public:
    TScopedSeam(TSeam<T>& Seam, T Value) : FSeam(Seam), FPrevious(Seam.Exchange(std::move(Value))) {}
    ~TScopedSeam() { FSeam.Set(std::move(FPrevious)); }
    TScopedSeam(const TScopedSeam&) = delete;
    TScopedSeam& operator=(const TScopedSeam&) = delete;

private:
    TSeam<T>& FSeam;
    T FPrevious;
};

template <typename T, typename V>
TScopedSeam(TSeam<T>&, V) -> TScopedSeam<T>;
