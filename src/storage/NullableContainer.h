#pragma once
// Lists, arrays and maps of stored records that may be absent, as a text may (absent and empty are different
// stored values: 255 against an empty 252 or 253).
//
//     storage::List<std::string> layers;                 // absent until given; written as 255
//     storage::Array<std::shared_ptr<CommandState>> states;
//     storage::Map<std::string, std::string> variables = storage::Map<std::string, std::string>::Empty();
//
// They are the container itself, so code reads and fills them as usual. A container is given once it holds
// an element, was assigned or read from a stored list, or was made with Empty(); IsGiven() tells whether the
// record has one at all. Arrays and lists are stored alike and differ only in the names the reader reports
// ("String[]" and " in array" against "List`1" and " in list").

#include <initializer_list>
#include <utility>
#include <vector>

#include "storage/OrderedMap.h"

namespace plotwave::storage {

enum class ContainerKind { List, Array, Map };

template <class C, ContainerKind K>
class NullableContainer : public C {
public:
    using value_type = typename C::value_type;
    static constexpr ContainerKind kind = K;

    NullableContainer() = default;
    NullableContainer(const C& items) : C(items), given_(true) {}
    NullableContainer(C&& items) : C(std::move(items)), given_(true) {}
    NullableContainer(std::initializer_list<value_type> items) : C(items), given_(true) {}
    NullableContainer& operator=(const C& items) {
        C::operator=(items);
        given_ = true;
        return *this;
    }
    NullableContainer& operator=(C&& items) {
        C::operator=(std::move(items));
        given_ = true;
        return *this;
    }
    NullableContainer& operator=(std::initializer_list<value_type> items) {
        C::operator=(C(items));
        given_ = true;
        return *this;
    }

    // A given container without elements (a stated default of "empty, not absent").
    static NullableContainer Empty() {
        NullableContainer empty;
        empty.given_ = true;
        return empty;
    }

    bool IsGiven() const { return given_ || !this->empty(); }
    void SetGiven() { given_ = true; }
    void SetAbsent() {
        this->clear();
        given_ = false;
    }

private:
    bool given_ = false;
};

template <class T>
using List = NullableContainer<std::vector<T>, ContainerKind::List>;
template <class T>
using Array = NullableContainer<std::vector<T>, ContainerKind::Array>;
template <class Key, class Value>
using Map = NullableContainer<OrderedMap<Key, Value>, ContainerKind::Map>;

}  // namespace plotwave::storage
