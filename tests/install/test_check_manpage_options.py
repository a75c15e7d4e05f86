#!/usr/bin/env python3
"""The option readers of check_manpage_options.py: only option tags count, never options named in prose."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manpage_options as check  # noqa: E402


class HelpOptions(unittest.TestCase):
    cases = [
        ("  -o, --output FILE    the WAV file to write\n", {"-o", "--output"}),
        ("  --set id=value       set a parameter; repeatable. See --state\n"
         "                       and --program for the order\n", {"--set"}),
        ("  --no-transport       render without a host transport (--tempo unused)\n", {"--no-transport"}),
        ("  --rate HZ            sample rate, 8000-384000 (default 48000)\n", {"--rate"}),
        ("  --sample-format F    int16, int24 or float32\n", {"--sample-format"}),
        ("usage: morvel-render [input.mid] -o out.wav [options]\n", set()),
        ("  -h, --help           this text\n", {"-h", "--help"}),
    ]

    def test_reads_the_tag_of_each_option_line(self):
        for text, expected in self.cases:
            with self.subTest(text=text):
                self.assertEqual(check.help_options(text), expected)


class ManualOptions(unittest.TestCase):
    cases = [
        ('.SH OPTIONS\n.TP\n.BR \\-o ", " \\-\\-output " \\fIFILE\\fR"\nThe WAV file; see \\-\\-state.\n',
         {"-o", "--output"}),
        ('.SH OPTIONS\n.TP\n.B \\-\\-no-transport\nRender without \\-\\-tempo.\n', {"--no-transport"}),
        ('.SH OPTIONS\n.TP\n.BR \\-\\-rate " \\fIHZ\\fR"\nSample rate, 8000\\(en384000.\n', {"--rate"}),
        ('.SH "OPTIONS"\n.TP\n\\fB\\-\\-tail\\fR \\fISECONDS\\fR\nTail.\n', {"--tail"}),
        ('.SH OPTIONS\n.TP\n.B \\-\\-block\nSize.\n.SH EXAMPLES\n.TP\n.B \\-\\-tempo 132\n', {"--block"}),
        ('.SH DESCRIPTION\n.TP\n.B \\-\\-state\nNot an option list.\n', set()),
    ]

    def test_reads_the_tag_after_each_tp_in_the_options_section(self):
        for roff, expected in self.cases:
            with self.subTest(roff=roff):
                self.assertEqual(check.manual_options(roff), expected)


if __name__ == "__main__":
    unittest.main()
