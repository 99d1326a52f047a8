#!/usr/bin/env python3
"""Prints what independent readers say of audio files, one value a line:

    file<TAB>judge<TAB>key<TAB>value

keys: rate (Hz), channels, duration (seconds), title, artist, album, year,
genre, comment, track; ffprobe also gives the first video stream's width and
height (pixels), and for a file without audio that stream's duration. Judges: mediainfo (--Output=JSON), exiftool (-j -n)
and ffprobe (-of json; a stream without a duration in its headers ends with
its last packet); a judge that is not installed, or that says nothing of
a file, gives no lines. Used by tools/make_audio_fixtures.sh for the committed
manifest and by the tests, which rerun it when the judges are installed.

    tools/audio_judges.py [--judges mediainfo,exiftool,ffprobe] FILE...
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

TEXT_KEYS = ("title", "artist", "album", "year", "genre", "comment", "track")


def run_json(args):
    # No time limit: on a busy machine a judge takes what it takes (the test's own time
    # limit in ctest is the guard).
    try:
        out = subprocess.run(args, capture_output=True, check=False).stdout
        return json.loads(out.decode("utf-8", "replace") or "null")
    except (OSError, ValueError):
        return None


def pick(result, source, names):
    """result[key] := the first non-empty source[field] of names[key] (a tuple of fields)."""
    for key, fields in names.items():
        for f in fields:
            if source.get(f) not in (None, ""):
                result[key] = source[f]
                break
    return result


def mediainfo(path):
    data = run_json(["mediainfo", "--Output=JSON", path])
    tracks = ((data or {}).get("media") or {}).get("track") or []
    general = next((t for t in tracks if t.get("@type") == "General"), {})
    audio = next((t for t in tracks if t.get("@type") == "Audio"), None)
    if audio is None:
        return {}  # the file was not understood
    r = {"rate": audio.get("SamplingRate"), "channels": audio.get("Channels"),
         "duration": audio.get("Duration") or general.get("Duration")}
    # RIFF INFO as mediainfo names it: INAM Title, IART Director (or Performer),
    # IPRD OriginalSourceForm_Name (or Album), ICRD Recorded_Date, IGNR Genre,
    # ICMT Comment, IPRT Part_Position (or Track_Position).
    names = {"title": ("Title",), "artist": ("Performer", "Director"),
             "album": ("Album", "OriginalSourceForm_Name"), "year": ("Recorded_Date",),
             "genre": ("Genre",), "comment": ("Comment",), "track": ("Track_Position", "Part_Position")}
    return pick(r, general, names)


def exiftool(path):
    # Printed values: -n would give MPEG sample rates and genres as raw codes.
    data = run_json(["exiftool", "-j", path])
    if not data:
        return {}
    d = data[0]
    r = {"rate": d.get("SampleRate")}
    channels = d.get("NumChannels", d.get("Channels"))
    if channels is not None:
        r["channels"] = channels
    # exiftool takes a WAV file's duration from the file size, so chunks other
    # than the audio data (a broadcast extension) count as playing time: its
    # duration is kept only for files without one. Durations read "0.40 s",
    # "3.06 s (approx)" or "0:00:31".
    duration = d.get("Duration")
    if duration is not None and "BWFVersion" not in d:
        text = str(duration).split(" ")[0]
        if ":" in text:
            seconds = 0.0
            for part in text.split(":"):
                seconds = seconds * 60 + float(part)
            r["duration"] = seconds
        else:
            r["duration"] = float(text)
    names = {"title": ("Title",), "artist": ("Artist",), "album": ("Album", "Product"),
             "year": ("Year", "Date", "DateCreated"), "genre": ("Genre",), "comment": ("Comment",),
             "track": ("Track", "TrackNumber")}
    return pick(r, d, names)


def packets_end(path, index):
    """Where the last packet of a stream ends (seconds): the duration of a stream
    whose headers give none (FLAC written to a pipe)."""
    try:
        out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", str(index), "-show_entries",
                              "packet=pts_time,duration_time", "-of", "csv=p=0", path],
                             capture_output=True, check=False, timeout=60).stdout.decode("utf-8", "replace")
    except (OSError, subprocess.TimeoutExpired):
        return None
    end = None
    for line in out.splitlines():
        try:
            pts, duration = (float(x) for x in line.split(",")[:2])
        except ValueError:
            continue
        end = max(end or 0.0, pts + duration)
    return f"{end:.6f}" if end is not None else None


def ffprobe(path):
    data = run_json(["ffprobe", "-v", "error", "-of", "json", "-show_format", "-show_streams", path])
    if not data:
        return {}
    streams = [s for s in data.get("streams") or [] if s.get("codec_type") == "audio"]
    video = [s for s in data.get("streams") or [] if s.get("codec_type") == "video"
             and not (s.get("disposition") or {}).get("attached_pic")]
    picture = {"width": video[0].get("width"), "height": video[0].get("height")} if video else {}
    if not streams:
        if not video:
            return {}
        return dict(picture, duration=video[0].get("duration") or (data.get("format") or {}).get("duration"))
    s = streams[0]
    fmt = data.get("format") or {}
    r = {"rate": s.get("sample_rate"), "channels": s.get("channels"),
         "duration": s.get("duration") or fmt.get("duration") or packets_end(path, s.get("index"))}
    tags = {k.lower(): v for k, v in (fmt.get("tags") or {}).items()}
    names = {"title": ("title",), "artist": ("artist",), "album": ("album",), "year": ("year", "date"),
             "genre": ("genre",), "comment": ("comment",), "track": ("track",)}
    r.update(picture)
    return pick(r, tags, names)


JUDGES = {"mediainfo": mediainfo, "exiftool": exiftool, "ffprobe": ffprobe}


def main(argv):
    judges = list(JUDGES)
    if len(argv) > 1 and argv[0] == "--judges":
        judges = argv[1].split(",")
        argv = argv[2:]
    jobs = [(path, judge) for path in argv for judge in judges if shutil.which(judge) is not None]
    # The judges start slowly (exiftool is a Perl program): run them side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda job: JUDGES[job[1]](job[0]), jobs))
    for (path, judge), values in zip(jobs, results):
        name = os.path.basename(path)
        for key, value in values.items():
            if value is None or value == "":
                continue
            text = str(value).replace("\t", " ").replace("\n", " ")
            print(f"{name}\t{judge}\t{key}\t{text}")

if __name__ == "__main__":
    main(sys.argv[1:])
