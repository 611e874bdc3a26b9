/*
 * Checks the Value type that holds document data and the codec that turns a field map into bytes
 * and back. The codec tests build on the equality fixed by the first test: since it is strict
 * about types, a round trip passes only if type and content both survive. The two directions fail
 * differently: EncodeFields refuses input with InvalidArgument, while DecodeFields reports damaged
 * bytes as a CloudError with DataLoss.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "error_code.h"
#include "platform/cloud/error.h"
#include "platform/cloud/value.h"
#include "platform/cloud/value_codec.h"

using namespace arbook::cloud;
using namespace arbook::cloud::testing;

TEST(Value, EqualityIsTypeStrict) {
    struct Case {
        Value a, b;
        bool equal;
    };
    // No conversion takes place in a comparison: integer 1 differs from double 1.0, from true and
    // from "1", and neither 0 nor empty text equals null. Lists compare in order, and an empty map
    // is not an empty list.
    const Case cases[] = {
        {1, 1, true},
        {1, true, false},
        {1, "1", false},
        {1, 1.0, false},
        {0, false, false},
        {0, Value(), false},
        {"", Value(), false},
        {Value(), Value(), true},
        {2.5, 2.5, true},
        {"abc", std::string("abc"), true},
        {ValueList{1, "a"}, ValueList{1, "a"}, true},
        {ValueList{1, "a"}, ValueList{"a", 1}, false},
        {ValueMap{{"x", 1}}, ValueMap{{"x", 1}}, true},
        {ValueMap{{"x", 1}}, ValueMap{{"x", 1.0}}, false},
        {ValueMap{}, ValueList{}, false},
    };
    // Compared both ways round, so that an operator converting only one side would show.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToJson() << " vs " << c.b.ToJson();
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.ToJson() << " vs " << c.a.ToJson();
    }
}

TEST(Value, CopiesAreDeep) {
    Value a = ValueMap{{"inner", ValueMap{{"k", 1}}}};
    Value b = a;
    // Writes two levels down through the references AsMap returns. If the copy shared its inner
    // map with a, this would change a as well.
    b.AsMap()["inner"].AsMap()["k"] = 2;
    EXPECT_EQ(a.AsMap().at("inner").AsMap().at("k"), Value(1));
    EXPECT_EQ(b.AsMap().at("inner").AsMap().at("k"), Value(2));
}

TEST(Value, ToTextReadsEveryTypeAsText) {
    struct Case {
        Value v;
        std::string text;
    };
    // A whole double loses its fraction, so 12.0 reads "12" just as an integer would; null reads
    // as empty text and a list as JSON.
    const Case cases[] = {
        {"Mia", "Mia"}, {42, "42"}, {-7, "-7"}, {12.0, "12"}, {0.1, "0.1"},
        {true, "true"}, {Value(), ""},  {ValueList{1, "a"}, R"([1,"a"])"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.ToText(), c.text);
}

TEST(ValueCodec, RoundTripKeepsEveryValueAndType) {
    // The values sit at the edges of their types. The largest 64-bit integer has no exact double,
    // so a codec passing integers through double would change it, and 5e-324 is the smallest
    // double above zero.
    const ValueMap doc{
        {"int", 1},
        {"double", 1.0},
        {"bool", true},
        {"null", Value()},
        {"text", "Ünïcødé ✓ \"quoted\" \\ \n"},
        {"max", std::numeric_limits<std::int64_t>::max()},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"tiny", 5e-324},
        {"huge", 1e300},
        {"tenth", 0.1},
        {"negzero", -0.0},
        {"list", ValueList{1, 2.5, "x", ValueList{}, ValueMap{{"a", Value()}}}},
        {"map", ValueMap{{"nested", ValueMap{{"deep", 3}}}, {"", 1}}},
    };
    // An empty field name is refused at the top and inside maps alike; drop it for the round trip.
    ValueMap ok = doc;
    ok["map"].AsMap().erase("");
    ValueMap back = DecodeFields(EncodeFields(ok));
    EXPECT_EQ(back, ok);
    EXPECT_TRUE(back.at("double").IsDouble());
    EXPECT_TRUE(back.at("int").IsInteger());
    // -0.0 and 0.0 compare equal as doubles, so a lost sign needs a check of its own.
    EXPECT_TRUE(std::signbit(back.at("negzero").AsDouble()));
}

TEST(ValueCodec, RefusesValuesNoStoreCanHold) {
    Value deep = 1;
    // Wraps the 1 in kMaxValueDepth + 1 lists, which is past the limit before the field map around
    // it is counted.
    for (int i = 0; i < kMaxValueDepth + 1; ++i) deep = ValueList{deep};
    // \xC3 announces a second byte that \x28 cannot be, \xFF occurs nowhere in UTF-8, and
    // \xED\xA0\x80 spells the surrogate U+D800. The text in "too large" fills the whole limit by
    // itself, so the field name pushes the document over it.
    const std::pair<const char*, ValueMap> cases[] = {
        {"NaN", {{"x", std::nan("")}}},
        {"infinity", {{"x", std::numeric_limits<double>::infinity()}}},
        {"bad UTF-8 text", {{"x", std::string("\xC3\x28")}}},
        {"bad UTF-8 field name", {{std::string("\xFF"), 1}}},
        {"surrogate", {{"x", std::string("\xED\xA0\x80")}}},
        {"empty field name", {{"", 1}}},
        {"empty nested field name", {{"m", ValueMap{{"", 1}}}}},
        {"too deep", {{"x", deep}}},
        {"too large", {{"x", std::string(kMaxDocumentBytes, 'a')}}},
    };
    for (const auto& [name, fields] : cases)
        EXPECT_EQ(CodeOf([&] { EncodeFields(fields); }), ErrorCode::InvalidArgument) << name;
}

TEST(ValueCodec, DamagedBytesAreDataLossNeverACrash) {
    const ValueMap doc{{"ParentId", "p1"},
                       {"n", 12},
                       {"d", 0.5},
                       {"m", ValueMap{{"a", ValueList{1, "x", ValueMap{{"b", true}}}}, {"c", Value()}}},
                       {"Experiments", R"({"Experiments":{"E":{"TotalExperiments":50}}})"}};
    const std::string good = EncodeFields(doc);
    ASSERT_EQ(DecodeFields(good), doc);
    // A changed byte may still give a readable document, for example another letter in a text, so
    // decoding without an error is accepted. What may not happen is another error code or another
    // exception type, which would escape and fail the test.
    auto survives = [](const std::string& bytes) {
        try {
            DecodeFields(bytes);
        } catch (const CloudError& e) {
            EXPECT_EQ(e.code(), ErrorCode::DataLoss);
        }
    };
    for (const char* text : {"", "[1]", "{\"a\":", "not json"}) {
        EXPECT_THROW(DecodeFields(text), CloudError) << text;
    }
    // Every proper prefix has to be refused, from no bytes at all up to one byte short, so a cut
    // document cannot pass for a smaller one.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_THROW(DecodeFields(good.substr(0, n)), CloudError) << n;
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Puts extreme and boundary values at each position in turn, among them both sides of the
        // top bit, 0x7f and 0x80.
        for (unsigned char b : {0x00, 0x01, 0x07, 0x7f, 0x80, 0xff}) {
            std::string bad = good;
            bad[i] = static_cast<char>(b);
            survives(bad);
        }
    }
    // A count far beyond the bytes that follow is refused before anything is allocated for it.
    survives(std::string("\x01\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 10));
}
