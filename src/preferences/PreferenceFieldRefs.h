#pragma once
// The fields of the settings record as the preference pages name them. Every field, and every
// fixed array of the record, gets one constant in PrefFields, made from its row of
// PreferenceFields.def: a page that names a field which is misspelt or gone does not build, and
// the kind, the type and the way to an element come from that one row.

#include "kit/tvAutoArrays.h"
#include "kit/tvVariableBinding.h"
#include "model/Preferences.h"

#include <array>
#include <type_traits>

// What a value of the record can be bound as; None for what no simple control shows (fonts,
// speech items, tables of records).
enum class TPrefValueType { None, Boolean, Char, Word, Integer, Real, Text };

struct TPrefFieldRef {
    const char* Name;
    TPrefKind Kind;
    TPrefValueType ValueType;
    // Its elements are reached by index (a resizable list or a fixed array of the record).
    bool Indexed;
    // The field of Prefs, or its element, as a binding; unbound when the field cannot be bound
    // that way.
    TtvBinding (*Bind)(TPreferences& Prefs, int Index1, int Index2, int Index3);
};

namespace PrefFieldBinding {

template <class T>
constexpr TPrefValueType ValueTypeOf()
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, TResizeBoolean>)
        return TPrefValueType::Boolean;
    else if constexpr (std::is_same_v<T, QChar> || std::is_same_v<T, TResizeChar>)
        return TPrefValueType::Char;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return TPrefValueType::Word;
    else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, TResizeInteger> ||
                       std::is_same_v<T, TResizeIntegerX2> || std::is_same_v<T, TResizeIntegerX3>)
        return TPrefValueType::Integer;
    else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, TResizeDouble>)
        return TPrefValueType::Real;
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, TResizeString>)
        return TPrefValueType::Text;
    else
        return TPrefValueType::None;
}

// The row kind a fixed array's elements would have as fields of their own.
template <class T>
constexpr TPrefKind KindOf()
{
    switch (ValueTypeOf<T>()) {
    case TPrefValueType::Boolean: return TPrefKind::Boolean;
    case TPrefValueType::Char: return TPrefKind::Char;
    case TPrefValueType::Word: return TPrefKind::Word;
    case TPrefValueType::Integer: return TPrefKind::Integer;
    case TPrefValueType::Real: return TPrefKind::Real10_2;
    default: return TPrefKind::Text;
    }
}

template <class T>
constexpr bool IsList()
{
    return std::is_same_v<T, TResizeBoolean> || std::is_same_v<T, TResizeChar> || std::is_same_v<T, TResizeInteger> ||
           std::is_same_v<T, TResizeIntegerX2> || std::is_same_v<T, TResizeIntegerX3> ||
           std::is_same_v<T, TResizeDouble> || std::is_same_v<T, TResizeString>;
}

// A plain field binds alone; a list binds one element, with as many indices as it has.
template <class T>
TtvBinding Bind(T& Value, int Index1, int Index2, int Index3)
{
    if constexpr (std::is_same_v<T, TResizeIntegerX2>)
        return TtvBinding(Value, Index1, Index2);
    else if constexpr (std::is_same_v<T, TResizeIntegerX3>)
        return TtvBinding(Value, Index1, Index2, Index3);
    else if constexpr (IsList<T>())
        return TtvBinding(Value, Index1);
    else if constexpr (ValueTypeOf<T>() != TPrefValueType::None)
        return TtvBinding(Value);
    else
        return TtvBinding();
}

template <class T>
struct ArrayOf {
    using Element = void;
};
template <class T, std::size_t N>
struct ArrayOf<std::array<T, N>> {
    using Element = T;
};

// An element of a fixed array of the record; an index outside the array binds nothing.
template <class T, std::size_t N>
TtvBinding BindElement(std::array<T, N>& Array, int Index)
{
    if constexpr (ValueTypeOf<T>() == TPrefValueType::None)
        return TtvBinding();
    else if (Index < 0 || std::size_t(Index) >= N)
        return TtvBinding();
    else
        return TtvBinding(Array[std::size_t(Index)]);
}
template <class T>
TtvBinding BindElement(T&, int)
{
    return TtvBinding();
}

}  // namespace PrefFieldBinding

namespace PrefFields {
#define PREF_FIELD(Kind, Name, Default, Key, Version, Notes)                                                  \
    inline constexpr TPrefFieldRef Name{                                                                      \
        #Name, TPrefKind::Kind, PrefFieldBinding::ValueTypeOf<TPrefType_##Kind>(),                            \
        PrefFieldBinding::IsList<TPrefType_##Kind>(),                                                         \
        [](TPreferences& P, int I1, int I2, int I3) { return PrefFieldBinding::Bind(P.Name, I1, I2, I3); }};
#define PREF_UNSTORED(Kind, Name, Default) PREF_FIELD(Kind, Name, Default, nullptr, "", 0)
#define PREF_MEMBER(Type, Name)                                                                               \
    inline constexpr TPrefFieldRef Name{                                                                      \
        #Name, PrefFieldBinding::KindOf<PrefFieldBinding::ArrayOf<Type>::Element>(),                          \
        PrefFieldBinding::ValueTypeOf<PrefFieldBinding::ArrayOf<Type>::Element>(),                            \
        true, [](TPreferences& P, int I1, int, int) { return PrefFieldBinding::BindElement(P.Name, I1); }};
#include "model/PreferenceFields.def"
}  // namespace PrefFields

// A page names a field as PF(OptionsTransponders).
#define PF(Name) (PrefFields::Name)
