#!/usr/bin/env python3
"""Writes resources/voice/CHIME.wav: the short two-note chime that may open an announcement.

    python3 tools/make-chime.py [--out DIR]

A synthesised bell-like tone (a fundamental with two soft partials and a quick decay) on two
notes, high then low, in the clips' own format (PCM mono 24000 Hz 16-bit) and at their loudness,
so that it plays in the same device opening as the voice with no gap. Not part of the build:
run it only to change the chime, listen, and commit the WAV file.
"""

import argparse
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
# The clip writer's loudness measure and WAVE layout, so the chime matches the voice.
_spec = importlib.util.spec_from_file_location("clips", os.path.join(HERE, "make-voice-clips.py"))
clips = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(clips)

RATE = clips.RATE
# E5 then C5: a falling major third, the familiar "ding-dong" of public address systems.
NOTES = ((659.26, 0.0), (523.25, 0.42))
NOTE_S = 0.75
TOTAL_S = 1.2
PARTIALS = ((1.0, 1.0), (2.0, 0.25), (3.0, 0.08))
DECAY_PER_S = 4.5
ATTACK_S = 0.004


def chime():
    x = [0.0] * int(TOTAL_S * RATE)
    for frequency, start in NOTES:
        first = int(start * RATE)
        for i in range(int(NOTE_S * RATE)):
            t = i / RATE
            envelope = min(1.0, t / ATTACK_S) * math.exp(-DECAY_PER_S * t)
            tone = sum(a * math.sin(2 * math.pi * frequency * k * t) for k, a in PARTIALS)
            if first + i < len(x):
                x[first + i] += envelope * tone
    # A short fade so the clip ends on silence.
    fade = int(0.02 * RATE)
    for i in range(fade):
        x[-1 - i] *= i / fade
    return x


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(HERE, "..", "resources", "voice"))
    args = parser.parse_args()
    x = chime()
    peak = max(abs(v) for v in x)
    x = [v / peak * 0.5 for v in x]
    lu = clips.loudness(x)
    gain = 10 ** ((clips.TARGET_LUFS - lu) / 20)
    gain = min(gain, 10 ** (clips.PEAK_CEILING_DBFS / 20) / max(abs(v) for v in x))
    samples = [max(-32768, min(32767, round(v * gain * 32768))) for v in x]
    image = clips.wave_image(samples, [("INAM", "CHIME"), ("ICMT", "two-note chime"), ("ISFT", "tools/make-chime.py")])
    with open(os.path.join(args.out, "CHIME.wav"), "wb") as f:
        f.write(image)
    final = clips.loudness([s / 32768.0 for s in samples])
    print("CHIME %.3f s, %.2f LUFS" % (len(samples) / RATE, final))


if __name__ == "__main__":
    main()
