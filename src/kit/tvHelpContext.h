#pragma once
// A widget's place in the manual, for F1.

#include <QObject>
#include <QString>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// The property of a widget that names its place in the manual (an anchor number); 0 or missing:
// none, and F1 looks at the parents.
inline constexpr char HelpContextProperty[] = "HelpContext";

// The class of Object as the code names it ("TDisplayAllFreqsForm"), also for a window class
// without a meta-object of its own; without its namespaces.
inline QString ClassNameOf(const QObject& Object)
{
    int Status = 0;
    char* Demangled = abi::__cxa_demangle(typeid(Object).name(), nullptr, nullptr, &Status);
    QString Name = Status == 0 && Demangled != nullptr ? QString::fromLatin1(Demangled)
                                                       : QString::fromLatin1(Object.metaObject()->className());
    std::free(Demangled);
    const qsizetype Colons = Name.lastIndexOf(QStringLiteral("::"));
    return Colons < 0 ? Name : Name.mid(Colons + 2);
}
