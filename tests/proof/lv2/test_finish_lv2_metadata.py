"""The build step over the framework's LV2 metadata, on small files written as the framework writes them."""

import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[3] / "plugin" / "lv2" / "finish_lv2_metadata.py"
spec = importlib.util.spec_from_file_location("finish_lv2_metadata", SCRIPT)
finish = importlib.util.module_from_spec(spec)
spec.loader.exec_module(finish)


def parameter(symbol, minimum, maximum, values):
    points = ", ".join(f'[\n\t\trdfs:label "L{i}" ;\n\t\trdf:value {v} ;\n\t]' for i, v in enumerate(values))
    return (f'plug:{symbol}\n\ta lv2:Parameter ;\n\trdfs:label "{symbol}" ;\n\trdfs:range atom:Float ;\n'
            f'\tlv2:default {minimum} ;\n\tlv2:minimum {minimum} ;\n\tlv2:maximum {maximum}\t ;\n'
            f'\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint {points} .')


def preset(number, label):
    return (f'<https://x.test/p:preset{number + 1}>\n\ta pset:Preset ;\n\tlv2:appliesTo <https://x.test/p> ;\n'
            f'\trdfs:label "{label}" ;\n'
            f'\tstate:state [ <https://x.test/p:Program> "{number}"^^xsd:int ; ] .')


def scale_values(block):
    return [float(v[1]) for v in finish.SCALE_VALUE.findall(block)]


class ScalePoints(unittest.TestCase):
    def test_values_land_on_the_range(self):
        cases = [
            ("six choices", 0, 5, [0, 0.2, 0.4, 0.6, 0.8, 1], [0, 1, 2, 3, 4, 5]),
            ("seven, rounded as written", 0, 6, [0, 0.166667, 0.333333, 0.5, 0.666667, 0.833333, 1],
             [0, 1, 2, 3, 4, 5, 6]),
            ("a switch is already in range", 0, 1, [0, 1], [0, 1]),
            ("a range that does not start at 0", -2, 2, [0, 0.25, 0.5, 0.75, 1], [-2, -1, 0, 1, 2]),
            ("already finished", 0, 3, [0, 1, 2, 3], [0, 1, 2, 3]),
        ]
        for what, low, high, written, expected in cases:
            with self.subTest(what):
                block = parameter("p", low, high, written)
                self.assertEqual(scale_values(finish.fix_scale_points(block)), expected)

    def test_parameters_without_scale_points_stay_as_they_are(self):
        block = 'plug:cutoff\n\ta lv2:Parameter ;\n\tlv2:default 2200 ;\n\tlv2:minimum 25 ;\n\tlv2:maximum 18000 .'
        self.assertEqual(finish.fix_scale_points(block), block)

    def test_unknown_metadata_is_refused(self):
        cases = [
            ("values neither normalised nor in range", parameter("p", 0, 5, [0, 3, 1, 2, 4, 5])),
            ("scale points without a range", parameter("p", 0, 2, [0, 0.5, 1]).replace("\tlv2:minimum 0 ;\n", "")),
            ("a single scale point", parameter("p", 0, 0, [0])),
        ]
        for what, block in cases:
            with self.subTest(what), self.assertRaises(finish.MetadataError):
                finish.fix_scale_points(block)


class Maintainer(unittest.TestCase):
    def test_an_empty_mailbox_is_left_out_and_a_real_one_kept(self):
        person = ('<https://x.test/p>\n\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name "M" ;\n'
                  '\t\tfoaf:homepage <https://x.test> ;\n{mbox}\t] .')
        finished = finish.fix_dsp(person.format(mbox="\t\tfoaf:mbox <> ;\n"))
        self.assertEqual(finished, person.format(mbox=""))
        self.assertNotIn("mbox", finished)
        real = person.format(mbox="\t\tfoaf:mbox <mailto:a@x.test> ;\n")
        self.assertEqual(finish.fix_dsp(real), real)
        self.assertEqual(finish.fix_dsp(finished), finished, "runs again over its own output")


class Presets(unittest.TestCase):
    def test_only_the_factory_programs_stay(self):
        head = "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n\n<https://x.test/p>\n\ta lv2:Plugin ."
        manifest = "\n\n".join([head] + [preset(n, f"P{n}") for n in range(5)]) + "\n\n"
        kept = finish.keep_factory_presets(manifest, 3)
        self.assertEqual(kept, "\n\n".join([head] + [preset(n, f"P{n}") for n in range(3)]) + "\n\n")

    def test_a_preset_without_a_program_is_refused(self):
        broken = preset(1, "P1").replace('"1"^^xsd:int', '"one"')
        with self.assertRaises(finish.MetadataError):
            finish.keep_factory_presets(broken, 3)


class CommandLine(unittest.TestCase):
    def test_a_refused_file_fails_the_step_and_is_left_unchanged(self):
        with tempfile.TemporaryDirectory() as folder:
            bundle = pathlib.Path(folder)
            (bundle / "manifest.ttl").write_text(preset(0, "P0") + "\n\n")
            dsp = parameter("p", 0, 5, [0, 3, 1, 2, 4, 5]) + "\n\n"
            (bundle / "dsp.ttl").write_text(dsp)
            run = subprocess.run([sys.executable, str(SCRIPT), folder, "--factory-programs", "1"],
                                 capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("neither normalised nor in range", run.stderr)
            self.assertEqual((bundle / "dsp.ttl").read_text(), dsp)


if __name__ == "__main__":
    unittest.main()
