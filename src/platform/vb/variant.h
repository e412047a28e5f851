#pragma once
// The VB variant value: Empty, Null, Boolean (True = -1), Integer, Long, Double,
// Currency (int64 scaled by 10^4), Date (days since 30.12.1899), String, Object.
// Conversions and comparisons follow VB under the Slovenian regional settings (regional.h).
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vb {

// VarType numbers of VB.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
};

// Exact money: an integer count of ten-thousandths.
struct Currency {
    int64_t raw = 0; // value * 10000

    static Currency fromRaw(int64_t r) { return Currency{r}; }
    // Rounds half to even at the fourth decimal, as VB's CCur does.
    static Currency fromDouble(double d);
    double toDouble() const { return static_cast<double>(raw) / 10000.0; }

    friend bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
    Currency operator+(Currency o) const { return {raw + o.raw}; }
    Currency operator-(Currency o) const { return {raw - o.raw}; }
    Currency operator-() const { return {-raw}; }
    Currency &operator+=(Currency o) { raw += o.raw; return *this; }
    Currency &operator-=(Currency o) { raw -= o.raw; return *this; }
};

// A date as VB keeps it: whole days since 30.12.1899 plus the time as a fraction.
struct Date {
    double serial = 0;

    friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
    friend auto operator<=>(Date a, Date b) { return a.serial <=> b.serial; }
};

// Base of objects a Variant can hold (a recordset in a chapter field, for instance).
class Object {
public:
    virtual ~Object() = default;
};

class Variant {
public:
    Variant() = default; // Empty
    Variant(bool b) : type_(VarType::Boolean), i_(b ? -1 : 0) {}
    Variant(int v) : type_(VarType::Long), i_(v) {}
    // A long beyond the 32 bits of VB's Long is kept as a Double.
    Variant(long v)
        : type_(v >= INT32_MIN && v <= INT32_MAX ? VarType::Long : VarType::Double), i_(v),
          d_(static_cast<double>(v)) {}
    Variant(long long v) : type_(VarType::Double), d_(static_cast<double>(v)) {}
    Variant(double v) : type_(VarType::Double), d_(v) {}
    Variant(Currency c) : type_(VarType::Currency), i_(c.raw) {}
    Variant(Date d) : type_(VarType::Date), d_(d.serial) {}
    Variant(const QString &s) : type_(VarType::String), s_(s) {}
    Variant(const char *s) : type_(VarType::String), s_(QString::fromUtf8(s)) {}
    Variant(std::shared_ptr<Object> o) : type_(VarType::Object), o_(std::move(o)) {}

    static Variant null() { Variant v; v.type_ = VarType::Null; return v; }
    static Variant integer(int16_t v) { Variant r; r.type_ = VarType::Integer; r.i_ = v; return r; }
    static Variant lng(int32_t v) { Variant r; r.type_ = VarType::Long; r.i_ = v; return r; }

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isString() const { return type_ == VarType::String; }
    bool isObject() const { return type_ == VarType::Object; }
    // Integer, Long, Double or Currency (VB's numeric types; Boolean and Date are not).
    bool isNumber() const;

    // Raw access without conversion; only valid for the matching type.
    bool boolValue() const { return i_ != 0; }
    int64_t intValue() const { return i_; }
    double doubleValue() const { return d_; }
    Currency currencyValue() const { return Currency{i_}; }
    Date dateValue() const { return Date{d_}; }
    const QString &stringValue() const { return s_; }
    const std::shared_ptr<Object> &objectValue() const { return o_; }

    // Conversions with VB semantics (they throw vb::Error 94 on Null, 13 on a type mismatch,
    // 6 on overflow). See convert.h for the free-function names CStr, CDbl and so on.
    QString toString() const;   // CStr; Empty gives ""
    double toDouble() const;    // CDbl
    Currency toCurrency() const; // CCur
    int32_t toLong() const;     // CLng (banker's rounding)
    int16_t toInteger() const;  // CInt
    bool toBool() const;        // CBool
    Date toDate() const;        // CDate

    // Identical type and value (not VB comparison; for tests and containers).
    bool sameAs(const Variant &o) const;

private:
    VarType type_ = VarType::Empty;
    int64_t i_ = 0;
    double d_ = 0;
    QString s_;
    std::shared_ptr<Object> o_;
};

enum class CompareMode { Binary, Text };

// VB comparison: nullopt when either side is Null; otherwise -1, 0 or 1.
// Numbers compare numerically, a number against a numeric text numerically, texts
// as texts (Text mode: without regard to case, Slovenian alphabet order).
std::optional<int> compare(const Variant &a, const Variant &b, CompareMode mode = CompareMode::Binary);

// Arithmetic with VB's rules: Null propagates; Currency stays exact where VB keeps Currency;
// "+" concatenates two texts; Concat is VB's "&" (Null counts as "" unless both are Null).
Variant operator+(const Variant &a, const Variant &b);
Variant operator-(const Variant &a, const Variant &b);
Variant operator*(const Variant &a, const Variant &b);
Variant operator/(const Variant &a, const Variant &b);
Variant operator-(const Variant &a);
Variant IntDiv(const Variant &a, const Variant &b); // VB "\"
Variant Mod(const Variant &a, const Variant &b);
Variant Concat(const Variant &a, const Variant &b);

} // namespace vb
