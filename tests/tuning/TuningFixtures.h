#pragma once

#include <string>

/** Small tuning files as a user would find them, comments and all. */
namespace tuning_fixtures
{
inline const std::string twelveEqual = "! 12edo.scl\n!\n12-tone equal temperament\n 12\n!\n"
                                       " 100.0\n 200.\n 300.0\n 400.0\n 500.0\n 600.0\n 700.0\n"
                                       " 800.0\n 900.0\n 1000.0\n 1100.0\n 2/1\n";

inline std::string nineteenEqual()
{
    std::string text = "19-tone equal temperament\n19\n";
    for (int i = 1; i < 19; ++i)
        text += std::to_string (1200.0 * i / 19.0) + "\n";
    return text + "2/1\n";
}

inline const std::string justMajor12 = "! ji.scl\nFive-limit just chromatic scale\n12\n"
                                       "16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2\n";

inline const std::string justDiatonic7 = "Just major, seven notes\r\n7\r\n9/8\r\n5/4\r\n4/3\r\n3/2\r\n5/3\r\n"
                                         "15/8 leading note\r\n2/1\r\n";

/** The seven notes on the white keys, the black keys silent, A above middle C at 440 Hz. */
inline const std::string whiteKeysMapping = "! white.kbm\n12\n0\n127\n60\n69\n440.0\n7\n"
                                            "! mapping\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
} // namespace tuning_fixtures
