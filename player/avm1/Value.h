#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace player::avm1 {

class Object;

enum class ValueType : std::uint8_t { Undefined, Null, Boolean, Number, String, Object };

// One script value. Objects are owned by the Heap; a Value only points at one.
class Value {
public:
    Value() = default;
    Value(bool b) : type_(ValueType::Boolean), bool_(b) {}
    Value(double n) : type_(ValueType::Number), number_(n) {}
    Value(int n) : type_(ValueType::Number), number_(n) {}
    Value(std::string s) : type_(ValueType::String), string_(std::move(s)) {}
    Value(const char* s) : type_(ValueType::String), string_(s) {}
    Value(Object* o) : type_(o ? ValueType::Object : ValueType::Null), object_(o) {}

    static Value null()
    {
        Value v;
        v.type_ = ValueType::Null;
        return v;
    }

    ValueType type() const { return type_; }
    bool isUndefined() const { return type_ == ValueType::Undefined; }
    bool isNull() const { return type_ == ValueType::Null; }
    bool isNullish() const { return type_ == ValueType::Undefined || type_ == ValueType::Null; }
    bool isBool() const { return type_ == ValueType::Boolean; }
    bool isNumber() const { return type_ == ValueType::Number; }
    bool isString() const { return type_ == ValueType::String; }
    bool isObject() const { return type_ == ValueType::Object; }

    bool asBool() const { return bool_; }
    double asNumber() const { return number_; }
    const std::string& asString() const { return string_; }
    Object* asObject() const { return type_ == ValueType::Object ? object_ : nullptr; }

private:
    ValueType type_ = ValueType::Undefined;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    Object* object_ = nullptr;
};

}  // namespace player::avm1
