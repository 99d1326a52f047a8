#!/usr/bin/env bash
# Makes the small sample audio files of tests/fixtures/fileinfo/audio and writes
# manifest.tsv with what independent readers say of each (tools/audio_judges.py):
#   WAV and BWF (sox, ffmpeg): mediainfo and exiftool
#   WavPack (wavpack):          ffprobe and exiftool; mediainfo 23.04 does not
#                               read WavPack files this small
#   MP3 (lame, id3v2, ffmpeg):  mediainfo and exiftool; the VBRI file mediainfo
#                               and ffprobe (exiftool reads no VBRI header)
#   FLAC (flac, metaflac):      mediainfo and exiftool; FLAC as ffmpeg writes
#                               it (in Ogg, to a pipe): mediainfo and ffprobe
#   Matroska (ffmpeg, mkvmerge with a tags file): mediainfo and ffprobe
#   Ogg Vorbis, Speex (oggenc, speexenc): mediainfo and ffprobe; Opus (opusenc):
#                               mediainfo (ffprobe gives the output rate 48000,
#                               the reader the input rate); Theora (ffmpeg):
#                               ffprobe's picture size; Theora with Vorbis
#                               (ffmpeg): mediainfo and ffprobe
#   WMA, WMV (ffmpeg):          mediainfo and ffprobe (picture size from ffprobe)
#   RealMedia (ffmpeg):         mediainfo and ffprobe; ffmpeg writes a duration
#                               of 0 into the properties chunk
# manifest.tsv, one value a line: file<TAB>judge<TAB>key<TAB>value.
# The readers of later formats add their files here, each with its judges.
#
# Run it again only to renew the files: the output is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/fileinfo/audio
mkdir -p "$out"
for tool in sox ffmpeg wavpack lame id3v2 flac metaflac mkvmerge oggenc opusenc speexenc mediainfo exiftool ffprobe python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is needed" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -f "$out"/*

sine() {  # sine RATE CHANNELS SECONDS FILE: a 16-bit PCM sine wave, no tags
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$3" -ac "$2" \
    -fflags +bitexact -flags +bitexact "$4"
}

# --- WAV and BWF
# sox writes no INFO chunk; the title and artist come from the file name.
sox -n -r 8000 -c 1 -b 16 "$out/Sox Artist - Sox Title.wav" synth 0.3 sine 440
sox -n -r 22050 -c 2 -b 8 "$out/sox_stereo8.wav" synth 0.25 sine 440
# ffmpeg INFO tags (odd-sized values are padded, so the walk crosses pad bytes).
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=11025:duration=0.4" -ac 2 \
  -fflags +bitexact -flags +bitexact \
  -metadata title="FF Title" -metadata artist="FF Artist" -metadata album="FF Album" \
  -metadata date=2021 -metadata genre=Jazz -metadata comment="FF comment" -metadata track=7 \
  "$out/ffmpeg_info.wav"
# Broadcast Wave: a bext chunk before the data, then INFO.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5" -ac 1 \
  -fflags +bitexact -flags +bitexact -write_bext 1 \
  -metadata description="BWF description" -metadata originator="Lexavo" -metadata title="BWF Title" \
  -metadata artist="BWF Artist" "$out/bwf.wav"

# --- WavPack 4 with APE tags
sine 8000 2 0.5 "$tmp/st.wav"
sine 8000 1 0.5 "$tmp/mono.wav"
ffmpeg -v error -y -i "$tmp/mono.wav" -c:a pcm_s24le "$tmp/mono24.wav"
wavpack -q -y -w "Title=WV Title" -w "Artist=WV Ärtist" -w "Album=WV Album" -w "Year=2020" \
  -w "Genre=Rock" -w "Comment=WV comment" -w "Track=3/9" "$tmp/st.wav" -o "$out/tagged.wv"
wavpack -q -y -h -w "Title=High Mono" "$tmp/mono24.wav" -o "$out/mono24_high.wv"
wavpack -q -y -f -w "Title=Fast" "$tmp/st.wav" -o "$out/fast.wv"
wavpack -q -y -b24 -w "Title=Hybrid" "$tmp/st.wav" -o "$out/hybrid.wv"
wavpack -q -y "$tmp/st.wav" -o "$out/notag.wv"

# --- MP3. A constant-rate playing time counts every byte from the first frame
# on, so the constant-rate files carry no encoder info frame (lame -t, ffmpeg
# -write_xing 0) and only small trailing tags. The variable-rate file is noise:
# its bit rate is truncated to whole kbit/s, which a high rate keeps below 1 %.
sine 44100 2 3 "$tmp/s44.wav"
sine 22050 1 4 "$tmp/m22.wav"
sine 22050 1 8 "$tmp/m22long.wav"
ffmpeg -v error -y -f lavfi -i "anoisesrc=sample_rate=44100:duration=2:amplitude=0.3:seed=7" -ac 1 \
  -fflags +bitexact -flags +bitexact "$tmp/noise.wav"
lame --quiet -t -b 128 "$tmp/s44.wav" "$out/cbr128_id3v23.mp3"
id3v2 -a "MP3 Artist" -t "MP3 Title" -A "MP3 Album" -y 2003 -g 17 -T 5 -c "MP3 comment" "$out/cbr128_id3v23.mp3"
lame --quiet -V 2 "$tmp/noise.wav" "$out/vbr_xing.mp3"
lame --quiet -t -b 32 --resample 22.05 "$tmp/m22long.wav" "$out/mpeg2_22k_id3v1.mp3"
id3v2 -1 -a "V1 Artist" -t "V1 Title" -A "V1 Album" -y 1999 -g 8 -T 9 "$out/mpeg2_22k_id3v1.mp3"
lame --quiet -t -b 16 --resample 8 "$tmp/m22.wav" "$out/mpeg25_8k.mp3"
ffmpeg -v error -y -i "$tmp/m22.wav" -c:a libmp3lame -b:a 32k -id3v2_version 4 -write_xing 0 \
  -fflags +bitexact -flags +bitexact -metadata title="V4 Titel Ä" -metadata artist="V4 Artist" \
  -metadata album="V4 Album" -metadata date=2024 -metadata genre=Jazz -metadata track=2/7 \
  "$out/id3v24.mp3"

# --- FLAC, native and in Ogg
sine 8000 1 1 "$tmp/m8.wav"
ffmpeg -v error -y -f lavfi -i color=red:s=2x2 -frames:v 1 "$tmp/pic.png"
flac -s -f --padding=300 -T "TITLE=FLAC Title" -T "ARTIST=FLAC Ärtist" -T "ALBUM=FLAC Album" \
  -T "DATE=2012" -T "GENRE=Folk" -T "TRACKNUMBER=4" -T "COMMENT=FLAC comment" \
  --picture="$tmp/pic.png" "$tmp/st.wav" -o "$out/tagged.flac"
flac -s -f -T "title=lower case" "$tmp/m8.wav" -o "$out/mono.flac"
metaflac --set-tag="DISCNUMBER=1/2" "$out/mono.flac"
flac -s -f --ogg -T "TITLE=Ogg FLAC" -T "ARTIST=In Ogg" "$tmp/m8.wav" -o "$out/ogg.oga"

# --- Matroska audio: Vorbis with tags at the album (50) and track (30) levels,
# and Opus without tags.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 -c:a libvorbis \
  -b:a 64k -fflags +bitexact -flags +bitexact "$tmp/v.ogg"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 1 -c:a libopus \
  -b:a 24k -fflags +bitexact -flags +bitexact "$tmp/o.opus"
cat >"$tmp/tags.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tags>
  <Tag><Targets><TargetTypeValue>50</TargetTypeValue></Targets>
    <Simple><Name>TITLE</Name><String>MKA Album</String></Simple>
    <Simple><Name>PART_NUMBER</Name><String>2</String></Simple>
    <Simple><Name>ARTIST</Name><String>MKA Ärtist</String></Simple>
    <Simple><Name>GENRE</Name><String>Ambient</String></Simple>
    <Simple><Name>DATE_RECORDED</Name><String>2019</String></Simple>
  </Tag>
  <Tag><Targets><TargetTypeValue>30</TargetTypeValue></Targets>
    <Simple><Name>TITLE</Name><String>MKA Title</String></Simple>
    <Simple><Name>PART_NUMBER</Name><String>5</String></Simple>
    <Simple><Name>COMMENT</Name><String>MKA comment</String></Simple>
  </Tag>
</Tags>
XML
mkvmerge -q -o "$out/vorbis_tags.mka" --global-tags "$tmp/tags.xml" "$tmp/v.ogg"
mkvmerge -q -o "$out/opus_mono.mka" "$tmp/o.opus"

# --- Ogg Vorbis, Opus, Speex and Theora
sine 22050 2 3 "$tmp/s22.wav"
sine 16000 1 2 "$tmp/m16.wav"
oggenc -Q -b 64 -t "OGG Title" -a "OGG Ärtist" -l "OGG Album" -d 2015 -G Blues -N 3 \
  -c "COMMENT=OGG comment" -c "DISCNUMBER=1" "$tmp/s22.wav" -o "$out/vorbis_tags.ogg"
opusenc --quiet --title "Opus Title" --artist "Opus Artist" --album "Opus Album" --date 2022 --genre Pop \
  --comment TRACKNUMBER=4 "$tmp/s22.wav" "$out/tags.opus"
speexenc --quiet --title "Speex Title" --author "Speex Author" "$tmp/m16.wav" "$out/mono16k.spx"
ffmpeg -v error -y -f lavfi -i testsrc=size=176x144:rate=25:duration=1 -c:v libtheora -q:v 3 \
  -fflags +bitexact -flags +bitexact "$out/theora.ogv"

# --- ASF: WMA with tags (ffmpeg writes its own "date" and "Description" names
# unless given the WM/ ones), WMV with audio, and WMV without audio (which the
# reader leaves empty).
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 -c:a wmav2 -b:a 64k \
  -fflags +bitexact -flags +bitexact -metadata title="WMA Title" -metadata artist="WMA Artist" \
  -metadata album="WMA Album" -metadata WM/Year=2011 -metadata genre=Classical \
  -metadata WM/Description="WMA comment" -metadata WM/PartOfSet=1/2 -metadata track=6 "$out/tags.wma"
ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=15:duration=2 \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=2" -ac 1 -c:v wmv2 -c:a wmav2 -b:a 32k \
  -fflags +bitexact -flags +bitexact -metadata title="WMV Title" -shortest "$out/with_audio.wmv"
ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=15:duration=1 -c:v wmv2 \
  -fflags +bitexact -flags +bitexact "$out/video_only.wmv"

# --- RealMedia: RealAudio 14.4 (a version 4 header) with a description, and
# RealVideo 2 with it.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=3" -ac 1 -c:a real_144 \
  -fflags +bitexact -flags +bitexact -metadata title="RA Title" -metadata author="RA Author" \
  -metadata copyright="(c) Lexavo" -metadata comment="RA comment" "$out/ra144.ra"
ffmpeg -v error -y -f lavfi -i testsrc=size=176x144:rate=15:duration=2 \
  -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" -ac 1 -c:v rv20 -c:a real_144 \
  -fflags +bitexact -flags +bitexact -metadata title="RM Video" "$out/rv20.rm"

# --- Video containers for the video information object (no audio, so the
# judges report the picture and the container's duration), and raw ADTS and
# AC-3 audio for the audio object's own probes.
vsrc="testsrc=size=160x90:rate=25:duration=2"
vflags="-fflags +bitexact -flags +bitexact"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v mpeg4 $vflags "$out/clip.avi"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v flv1 $vflags "$out/clip.flv"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v mpeg1video -f mpeg $vflags "$out/clip_mpeg1.mpg"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v mpeg2video -f vob $vflags "$out/clip_mpeg2.mpg"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v mpeg4 $vflags "$out/clip.mp4"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v mpeg4 $vflags "$out/clip.mov"
ffmpeg -v error -y -f lavfi -i testsrc=size=176x144:rate=15:duration=2 -c:v h263 $vflags "$out/clip.3gp"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v mpeg4 $vflags "$out/clip.mkv"
ffmpeg -v error -y -f lavfi -i "$vsrc" -c:v libvpx -b:v 100k $vflags "$out/clip.webm"
mkvmerge -q -o "$out/clip_mkvmerge.mkv" "$out/clip.mkv"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -ac 2 -c:a aac -b:a 96k \
  -f adts $vflags "$out/tone.aac"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 2 -c:a ac3 -b:a 192k \
  $vflags "$out/tone.ac3"

# --- Files other programs write that the readers once misread.
# A WAV streamed to a pipe: ffmpeg cannot go back, so the RIFF and data sizes
# stay 0xFFFFFFFF.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" -ac 1 \
  -fflags +bitexact -flags +bitexact -f wav pipe:1 >"$out/streamed.wav"
# Six channels in WavPack: four blocks (stereo, mono, mono, stereo) per block
# index, without a channel-information sub-block.
sine 8000 6 0.5 "$tmp/six.wav"
wavpack -q -y "$tmp/six.wav" -o "$out/six.wv"
# A low variable rate (Xing header), where a bit rate truncated to whole kbit/s
# is far from the true one.
sine 22050 1 3 "$tmp/m22short.wav"
lame --quiet -V 9 "$tmp/m22short.wav" "$out/vbr_low.mp3"
# A VBRI header (as Fraunhofer encoders write) in front of a variable-rate
# stream without a Xing header.
ffmpeg -v error -y -f lavfi -i "anoisesrc=sample_rate=44100:duration=3:amplitude=0.3:seed=7" -ac 1 \
  -fflags +bitexact -flags +bitexact "$tmp/noise3.wav"
lame --quiet -t -V 7 "$tmp/noise3.wav" "$tmp/noxing.mp3"
python3 - "$tmp/noxing.mp3" "$out/vbri.mp3" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# The frames of a headerless MPEG-1 Layer III stream.
rates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
hz = [44100, 48000, 32000][(data[2] >> 2) & 3]
p, frames = 0, 0
while p + 4 <= len(data) and data[p] == 0xFF and data[p + 1] & 0xE0 == 0xE0:
    frames += 1
    p += 144000 * rates[data[p + 2] >> 4] // hz + ((data[p + 2] >> 1) & 1)
# The VBRI frame: the first frame's header at 128 kbit/s without padding, and
# 32 bytes behind it the VBRI header (version 1, delay, quality, bytes, frames,
# an empty table of contents).
size = 144000 * 128 // hz
frame = bytearray(size)
frame[0:4] = bytes([data[0], data[1], 0x90 | (data[2] & 0x0C), data[3]])
vbri = (b"VBRI" + (1).to_bytes(2, "big") + (576).to_bytes(2, "big") + (75).to_bytes(2, "big")
        + (len(data) + size).to_bytes(4, "big") + frames.to_bytes(4, "big") + bytes(8))
frame[36:36 + len(vbri)] = vbri
open(sys.argv[2], "wb").write(bytes(frame) + data)
PY
# Latin-1 texts in an ID3v1 block and in a RIFF INFO list.
sox -n -r 8000 -c 1 -b 16 "$tmp/latin.wav" synth 1 sine 440
lame --quiet -t -b 128 "$tmp/s44.wav" "$tmp/latin.mp3"
python3 - "$tmp/latin.wav" "$out/latin1_info.wav" "$tmp/latin.mp3" "$out/latin1_id3v1.mp3" <<'PY'
import struct, sys
def sub(id, text):
    text += b"\0"
    return id + struct.pack("<I", len(text)) + text + (b"\0" if len(text) & 1 else b"")
wav = open(sys.argv[1], "rb").read()
info = b"INFO" + sub(b"INAM", "Café au lait".encode("latin-1")) + sub(b"IART", "Motörhead".encode("latin-1"))
body = wav[12:] + b"LIST" + struct.pack("<I", len(info)) + info
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", len(body) + 4) + b"WAVE" + body)
def field(text, n):
    return text.encode("latin-1").ljust(n, b"\0")
tag = (b"TAG" + field("Café", 30) + field("Motörhead", 30) + field("Ärger", 30) + b"1998"
       + field("Très bien", 28) + b"\0\x04" + bytes([17]))
open(sys.argv[4], "wb").write(open(sys.argv[3], "rb").read() + tag)
PY
# FLAC as ffmpeg writes it, in Ogg and to a pipe: neither knows the number of
# samples when it writes the stream information, which keeps 0 (unknown) there.
# The duration is the stream's: ffprobe and mediainfo judge them (ffprobe gives
# the piped file's duration by its last packet).
sine 44100 2 4 "$tmp/s44x4.wav"
ffmpeg -v error -y -i "$tmp/s44x4.wav" -c:a flac -fflags +bitexact -flags +bitexact "$out/ffmpeg_flac.oga"
ffmpeg -v error -y -i "$tmp/s44x4.wav" -fflags +bitexact -flags +bitexact -f flac pipe:1 >"$out/ffmpeg_pipe.flac"
# Theora video with Vorbis audio in one Ogg file, named .ogg as it long was.
ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=10:duration=6 \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=6" -ac 2 -c:v libtheora -q:v 1 -c:a libvorbis \
  -b:a 48k -fflags +bitexact -flags +bitexact "$out/theora_vorbis.ogg"
# Matroska as ffmpeg writes it: the title in the segment information, the
# other tags in a Tag with empty Targets; and video with audio, for the count
# of the video track's frames.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 -c:a libvorbis \
  -fflags +bitexact -flags +bitexact -metadata title="FF Title" -metadata album="FF Album" \
  -metadata artist="FF Artist" -metadata genre=Jazz -metadata comment="FF comment" "$out/ffmpeg_tags.mka"
ffmpeg -v error -y -f lavfi -i "$vsrc" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" \
  -c:v mpeg4 -c:a libopus -b:a 24k $vflags "$out/clip_av.mkv"

: >"$out/manifest.tsv"
for f in "$out"/*.wav; do tools/audio_judges.py --judges mediainfo,exiftool "$f" >>"$out/manifest.tsv"; done
for f in "$out"/*.wv; do tools/audio_judges.py --judges ffprobe,exiftool "$f" >>"$out/manifest.tsv"; done
for f in "$out"/*.mp3 "$out"/*.flac "$out"/*.oga; do
  # exiftool reads no VBRI header: its playing time of that file is the
  # constant-rate estimate.
  judges=mediainfo,exiftool
  case "$(basename "$f")" in vbri.mp3 | ffmpeg_*) judges=mediainfo,ffprobe ;; esac
  tools/audio_judges.py --judges "$judges" "$f" >>"$out/manifest.tsv"
done
for f in "$out"/*.mka; do tools/audio_judges.py --judges mediainfo,ffprobe "$f" >>"$out/manifest.tsv"; done
for f in "$out"/*.ogg "$out"/*.spx; do tools/audio_judges.py --judges mediainfo,ffprobe "$f" >>"$out/manifest.tsv"; done
tools/audio_judges.py --judges mediainfo "$out/tags.opus" >>"$out/manifest.tsv"
tools/audio_judges.py --judges ffprobe "$out/theora.ogv" >>"$out/manifest.tsv"
for f in "$out"/*.wma "$out"/*.wmv; do tools/audio_judges.py --judges mediainfo,ffprobe "$f" >>"$out/manifest.tsv"; done
for f in "$out"/*.ra "$out"/*.rm; do tools/audio_judges.py --judges mediainfo,ffprobe "$f" >>"$out/manifest.tsv"; done
for f in "$out"/clip*; do tools/audio_judges.py --judges ffprobe "$f" >>"$out/manifest.tsv"; done
# The frame rate of the video track of the file with audio.
printf 'clip_av.mkv\tffprobe\tfps\t%s\n' "$(ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate \
  -of csv=p=0 "$out/clip_av.mkv" | awk -F/ '{ printf "%g", $1 / $2 }')" >>"$out/manifest.tsv"
for f in "$out"/tone.aac "$out"/tone.ac3; do tools/audio_judges.py --judges mediainfo,ffprobe "$f" >>"$out/manifest.tsv"; done
sort -o "$out/manifest.tsv" "$out/manifest.tsv"
ls -l "$out"
