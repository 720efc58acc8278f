#!/usr/bin/env python3
"""Makes the voice clips of the built-in drills: one MP3 per listed key, spoken by
espeak-ng in one fixed voice and speed and encoded by lame. Only missing clips are
made; clips of keys no longer listed are removed. Usage:
    make_voice_clips.py <voice_keys program> <output folder> [jobs]
"""
import concurrent.futures
import os
import subprocess
import sys

VOICE = "en-us"
SPEED = "160"


def make_clip(folder, key, text):
    target = os.path.join(folder, key + ".mp3")
    partial = target + ".part"
    speech = subprocess.run(["espeak-ng", "-v", VOICE, "-s", SPEED, "--stdout", text],
                            check=True, capture_output=True).stdout
    subprocess.run(["lame", "--quiet", "-b", "64", "-", partial], input=speech, check=True)
    os.replace(partial, target)


def main():
    lister, folder = sys.argv[1], sys.argv[2]
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 and int(sys.argv[3]) > 0 else (os.cpu_count() or 2)
    os.makedirs(folder, exist_ok=True)
    listing = subprocess.run([lister], check=True, capture_output=True).stdout.decode("utf-8")
    texts = {}
    for line in listing.splitlines():
        key, _, text = line.partition("\t")
        texts[key] = text
    for name in os.listdir(folder):
        key = name.split(".")[0]
        if key not in texts or not name.endswith(".mp3"):
            os.remove(os.path.join(folder, name))
    missing = [(key, text) for key, text in texts.items()
               if not os.path.exists(os.path.join(folder, key + ".mp3"))]
    if not missing:
        return 0
    print(f"Making {len(missing)} voice clips")
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for future in [pool.submit(make_clip, folder, key, text) for key, text in missing]:
            future.result()
    return 0


if __name__ == "__main__":
    sys.exit(main())
