/*
 * Pins the password encryption used by session files and the registry. Output is lower-case hex in
 * blocks of 16 digits, one block for each eight characters or fewer, and decryption reverses it.
 * Input the format cannot hold is refused on both sides with a runtime_error.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mssql/password_crypt.h"

namespace trivanta {
namespace {

struct TCryptCase {
    const char* name;
    std::string password;
    std::size_t hex_digits;
};

class PasswordCryptTest : public ::testing::TestWithParam<TCryptCase> {};

TEST_P(PasswordCryptTest, EncryptsToBlocksOfLowerHexAndBack) {
    const std::string hex = EncryptPassword(GetParam().password);
    EXPECT_EQ(hex.size(), GetParam().hex_digits);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
    EXPECT_EQ(DecryptPassword(hex), GetParam().password);
}

// Lengths trace the block size: 1 to 8 characters give 16 digits, 9 give 32, the 18-character case
// gives 48, and the empty password gives none. The Latin1 case has ten UTF-8 bytes yet gets 16
// digits, so it is not counted in UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Lengths, PasswordCryptTest,
    ::testing::Values(TCryptCase{"Empty", "", 0}, TCryptCase{"OneChar", "x", 16},
                      TCryptCase{"EightChars", "abcdefgh", 16},
                      TCryptCase{"NineChars", "abcdefghi", 32},
                      TCryptCase{"ConnectionStringLike", "a;Database=master}", 48},
                      TCryptCase{"Latin1", "caf\xC3\xA9 \xC3\xBF\xC2\xA0", 16}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored format must stay readable by every later build.
TEST(PasswordCrypt, MatchesTheStoredFormat) {
    EXPECT_EQ(EncryptPassword("secret"), "4f46d2d378182afd");
    EXPECT_EQ(EncryptPassword("password1"), "552b44edb11fdb82c85af3972bbe37c5");
    // Upper-case hex is accepted when decrypting.
    EXPECT_EQ(DecryptPassword("4FA3E38341297D45"), "secret");
}

TEST(PasswordCrypt, RefusesWhatTheFormatCannotHold) {
    struct TBad {
        std::string password;
        std::string message_part;
    };
    // A trailing NUL, and characters beyond U+00FF, are refused with an error instead of being
    // encrypted.
    for (const TBad& bad :
         {TBad{std::string("abc\0", 4), "Error: the last char is NULL char."},
          TBad{"pass\xE2\x82\xAC", "U+00FF"}, TBad{"\xE4\xBD\xA0\xE5\xA5\xBD", "U+00FF"}}) {
        try {
            EncryptPassword(bad.password);
            ADD_FAILURE() << "accepted " << bad.password;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(bad.message_part), std::string::npos)
                << error.what();
        }
    }
}

TEST(PasswordCrypt, DecryptRefusesTextThatIsNotHex) {
    // Letters outside hex, an odd digit count, a blank, and a non-hex last digit all get the same
    // error.
    for (const char* text : {"zz", "4f1ae72326e6215", "4f1a e72326e62153", "4f1ae72326e6215g"}) {
        try {
            DecryptPassword(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Error: not a Hex String");
        }
    }
}

}  // namespace
}  // namespace trivanta
