#pragma once
// The VB variant value: Empty, Null, Boolean (True = -1), Integer, Long, Double,
// Currency (int64 scaled by 10^4), Date (days since 30.12.1899), String, Object.
// Conversions and comparisons follow VB under the Slovenian regional settings (regional.h).
#include <QString>

#include <bit>
#include <cstdint>
#include <new>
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

// The ten-thousandths a double stands for: the shortest decimal that reads back as the double
// (the amount it was written from, not the digits of its binary value, which for thirteen whole
// digits lie up to a ten-thousandth off), rounded half to even at the fourth decimal. Empty for
// a value that is no finite number or lies past what 64 bits of ten-thousandths hold.
std::optional<int64_t> tenThousandthsOf(double d);
// Whether a double is the amount of `raw` ten-thousandths within the rounding of a double (a sum
// of amounts added as doubles included).
bool isTenThousandths(double d, int64_t raw);
// The double nearest to `raw` ten-thousandths (raw / 10000.0 rounds twice past 2^53: a
// thirteen-digit amount would come out as ...,551 for ...,55).
double nearestDouble(int64_t raw);

// Exact money: an integer count of ten-thousandths.
struct Currency {
    int64_t raw = 0; // value * 10000

    static Currency fromRaw(int64_t r) { return Currency{r}; }
    // Rounds half to even at the fourth decimal, as VB's CCur does.
    static Currency fromDouble(double d);
    double toDouble() const
    {
        constexpr int64_t exactInDouble = int64_t(1) << 53;
        return raw <= exactInDouble && raw >= -exactInDouble ? static_cast<double>(raw) / 10000.0 : nearestDouble(raw);
    }

    friend bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
    // Sums and differences beyond the range raise error 6 (overflow), as VB's do.
    Currency operator+(Currency o) const
    {
        Currency r;
        if (__builtin_add_overflow(raw, o.raw, &r.raw))
            overflow();
        return r;
    }
    Currency operator-(Currency o) const
    {
        Currency r;
        if (__builtin_sub_overflow(raw, o.raw, &r.raw))
            overflow();
        return r;
    }
    Currency operator-() const { return Currency{} - *this; }
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }

private:
    [[noreturn]] static void overflow();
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
    Variant() : i_(0) {} // Empty
    Variant(bool b) : type_(VarType::Boolean), i_(b ? -1 : 0) {}
    Variant(int v) : type_(VarType::Long), i_(v) {}
    // A long beyond the 32 bits of VB's Long is kept as a Double.
    Variant(long v)
    {
        if (v >= INT32_MIN && v <= INT32_MAX) {
            type_ = VarType::Long;
            i_ = v;
        } else {
            type_ = VarType::Double;
            d_ = static_cast<double>(v);
        }
    }
    Variant(long long v) : type_(VarType::Double), d_(static_cast<double>(v)) {}
    Variant(double v) : type_(VarType::Double), d_(v) {}
    Variant(Currency c) : type_(VarType::Currency), i_(c.raw) {}
    Variant(Date d) : type_(VarType::Date), d_(d.serial) {}
    Variant(const QString &s) : type_(VarType::String), s_(s) {}
    Variant(QString &&s) noexcept : type_(VarType::String), s_(std::move(s)) {}
    Variant(const char *s) : type_(VarType::String), s_(QString::fromUtf8(s)) {}
    Variant(std::shared_ptr<Object> o) : type_(VarType::Object), o_(std::move(o)) {}

    Variant(const Variant &o) : type_(o.type_) { constructFrom(o); }
    Variant(Variant &&o) noexcept : type_(o.type_) { constructFrom(std::move(o)); }
    ~Variant() { destroy(); }

    Variant &operator=(const Variant &o)
    {
        if (!o.holdsResource() && !holdsResource()) {
            type_ = o.type_;
            i_ = o.i_;
        } else if (type_ == VarType::String && o.type_ == VarType::String) {
            s_ = o.s_;
        } else if (type_ == VarType::Object && o.type_ == VarType::Object) {
            o_ = o.o_;
        } else if (this != &o) {
            assignOther(o);
        }
        return *this;
    }
    Variant &operator=(Variant &&o) noexcept
    {
        if (this == &o)
            return *this;
        if (!o.holdsResource() && !holdsResource()) {
            type_ = o.type_;
            i_ = o.i_;
        } else if (type_ == VarType::String && o.type_ == VarType::String) {
            s_ = std::move(o.s_);
        } else if (type_ == VarType::Object && o.type_ == VarType::Object) {
            o_ = std::move(o.o_);
        } else {
            assignOther(std::move(o));
        }
        return *this;
    }

    static Variant null() { Variant v; v.type_ = VarType::Null; return v; }
    static Variant integer(int16_t v) { Variant r; r.type_ = VarType::Integer; r.i_ = v; return r; }
    static Variant lng(int32_t v) { Variant r; r.type_ = VarType::Long; r.i_ = v; return r; }
    // A value that holds no text or object as 8 bytes beside its type (how a store of cells keeps
    // it) and made again of them.
    uint64_t rawBits() const
    {
        return holdsDouble() ? std::bit_cast<uint64_t>(d_) : holdsInteger() ? static_cast<uint64_t>(i_) : 0;
    }
    static Variant fromRawBits(VarType t, uint64_t bits)
    {
        Variant r;
        r.type_ = t;
        if (r.holdsDouble())
            r.d_ = std::bit_cast<double>(bits);
        else
            r.i_ = static_cast<int64_t>(bits);
        return r;
    }

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isString() const { return type_ == VarType::String; }
    bool isObject() const { return type_ == VarType::Object; }
    // Integer, Long, Double or Currency (VB's numeric types; Boolean and Date are not).
    bool isNumber() const;

    // Raw access without conversion; meant for the matching type (another type gives
    // False, 0, an empty text or no object).
    bool boolValue() const { return holdsInteger() && i_ != 0; }
    int64_t intValue() const { return holdsInteger() ? i_ : 0; }
    double doubleValue() const { return holdsDouble() ? d_ : 0; }
    Currency currencyValue() const { return Currency{intValue()}; }
    Date dateValue() const { return Date{doubleValue()}; }
    const QString &stringValue() const { return type_ == VarType::String ? s_ : emptyString(); }
    const std::shared_ptr<Object> &objectValue() const { return type_ == VarType::Object ? o_ : noObject(); }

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
    static const QString &emptyString();
    static const std::shared_ptr<Object> &noObject();

    bool holdsResource() const { return type_ == VarType::String || type_ == VarType::Object; }
    bool holdsInteger() const
    {
        return type_ == VarType::Boolean || type_ == VarType::Integer || type_ == VarType::Long
               || type_ == VarType::Currency;
    }
    bool holdsDouble() const { return type_ == VarType::Double || type_ == VarType::Date; }

    // Builds the payload of type_ (already set) from o's payload.
    void constructFrom(const Variant &o)
    {
        if (type_ == VarType::String)
            new (&s_) QString(o.s_);
        else if (type_ == VarType::Object)
            new (&o_) std::shared_ptr<Object>(o.o_);
        else
            i_ = o.i_;
    }
    // A moved-from variant keeps its type with an empty text or no object.
    void constructFrom(Variant &&o) noexcept
    {
        if (type_ == VarType::String)
            new (&s_) QString(std::move(o.s_));
        else if (type_ == VarType::Object)
            new (&o_) std::shared_ptr<Object>(std::move(o.o_));
        else
            i_ = o.i_;
    }
    void destroy() noexcept
    {
        if (type_ == VarType::String)
            s_.~QString();
        else if (type_ == VarType::Object)
            o_.~shared_ptr();
    }
    // Assignment between payloads of different kinds.
    void assignOther(const Variant &o);
    void assignOther(Variant &&o) noexcept;

    // One payload at a time, chosen by type_: i_ for Boolean, Integer, Long and Currency;
    // d_ for Double and Date; s_ for String; o_ for Object.
    VarType type_ = VarType::Empty;
    union {
        int64_t i_;
        double d_;
        QString s_;
        std::shared_ptr<Object> o_;
    };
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
