#include "platform/db/rowdata.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace db {

vb::Variant coerceToFieldType(const vb::Variant &value, int adoType)
{
    if (value.isNull() || value.isEmpty() || value.isObject())
        return value;
    switch (adoType) {
    case adVarWChar: case adLongVarWChar: case adChar: case adWChar: case adVarChar:
    case adLongVarChar: case adBSTR:
        return value.isString() ? value : vb::Variant(value.toString());
    case adCurrency:
        return value.type() == vb::VarType::Currency ? value : vb::Variant(value.toCurrency());
    case adDate: case adDBDate: case adDBTimeStamp:
        return value.type() == vb::VarType::Date ? value : vb::Variant(value.toDate());
    case adBoolean:
        return value.type() == vb::VarType::Boolean ? value : vb::Variant(value.toBool());
    case adSmallInt: case adTinyInt: case adUnsignedTinyInt:
        return vb::Variant::integer(value.toInteger());
    case adInteger:
        return vb::Variant::lng(value.toLong());
    case adSingle: case adDouble: case adNumeric: case adDecimal:
        return vb::Variant(value.toDouble());
    case adBigInt:
        return vb::Variant(value.toDouble());
    default:
        return value;
    }
}

int adoTypeOfValue(const vb::Variant &value)
{
    switch (value.type()) {
    case vb::VarType::Integer: return adSmallInt;
    case vb::VarType::Long: return adInteger;
    case vb::VarType::Double: return adDouble;
    case vb::VarType::Currency: return adCurrency;
    case vb::VarType::Date: return adDate;
    case vb::VarType::Boolean: return adBoolean;
    case vb::VarType::Object: return adChapter;
    default: return adVarWChar;
    }
}

} // namespace db
