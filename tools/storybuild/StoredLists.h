#pragma once
// Stored lists whether a record keeps them plain or as lists that may be absent (std::optional): an absent list
// reads as empty and is made on the first append.

#include <optional>
#include <type_traits>
#include <utility>

namespace plotwave::tools::storybuild {

template <class T>
struct IsOptionalList : std::false_type {};
template <class T>
struct IsOptionalList<std::optional<T>> : std::true_type {};

template <class List>
const auto& Items(const List& list) {
    if constexpr (IsOptionalList<List>::value) {
        static const typename List::value_type empty{};
        return list ? *list : empty;
    } else {
        return list;
    }
}

template <class List, class Value>
void Append(List& list, Value&& value) {
    if constexpr (IsOptionalList<List>::value) {
        if (!list) list.emplace();
        list->push_back(std::forward<Value>(value));
    } else {
        list.push_back(std::forward<Value>(value));
    }
}

}  // namespace plotwave::tools::storybuild
