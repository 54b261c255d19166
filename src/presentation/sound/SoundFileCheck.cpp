#include "presentation/sound/SoundFileCheck.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

// SDL's sample formats (SDL_audio.h), kept here so that this file needs no SDL header.
const std::uint16_t kU8 = 0x0008;
const std::uint16_t kS8 = 0x8008;
const std::uint16_t kS16LSB = 0x8010;
const std::uint16_t kS16MSB = 0x9010;

// SDL's converter keeps its steps in a table of ten entries, the last step followed by an end
// mark: a conversion of more steps writes past the table.
const int kMaxConversionSteps = 9;

// A VOC silence block of seven bytes stands for up to 65535 bytes of sound, which SDL writes out
// in full and converts: a file of a few kilobytes of them took gigabytes and seconds to load.
// Silence counts up to this much once converted for the mixer, some 25 minutes at 44100 Hz.
const std::uint64_t kMaxVocSilenceBytes = 256u << 20;

std::string n(std::uint64_t v)
{
    return std::to_string(v);
}

std::string channelsText(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

// Bounds-checked reads of a file held in memory.
class Bytes {
public:
    explicit Bytes(std::string data) : data_(std::move(data)) {}

    std::uint64_t size() const { return data_.size(); }
    bool has(std::uint64_t at, std::uint64_t count) const { return at <= size() && count <= size() - at; }
    bool tag(std::uint64_t at, const char* text) const
    {
        const std::size_t length = std::strlen(text);
        return has(at, length) && data_.compare(at, length, text) == 0;
    }
    std::uint32_t byte(std::uint64_t at) const { return static_cast<unsigned char>(data_[at]); }
    std::uint32_t le16(std::uint64_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t le32(std::uint64_t at) const { return le16(at) | le16(at + 2) << 16; }
    std::uint32_t be16(std::uint64_t at) const { return byte(at) << 8 | byte(at + 1); }
    std::uint32_t be32(std::uint64_t at) const { return be16(at) << 16 | be16(at + 2); }
    std::size_t find(const char* text, std::size_t length, std::size_t from) const
    {
        return data_.find(std::string(text, length), from);
    }

private:
    std::string data_;
};

// The layout of a wave file's ADPCM blocks, as SDL's decoders walk them: each block has a
// header per channel and then the rest of its samples, and the decoders write (and read) what
// the format claims, whatever the block's length.
std::string adpcmDamage(bool microsoft, std::uint32_t channels, std::uint32_t blockAlign,
                        std::uint32_t samplesPerBlock)
{
    if (channels < 1 || channels > 2)
        return "its ADPCM sound claims " + channelsText(channels) + ", where the decoder takes 1 or 2";
    std::uint64_t blockBytes = 0;
    bool fits = false;
    if (microsoft) {
        // A mono block's samples after the first two come in pairs of a byte each.
        fits = samplesPerBlock >= 2 && (channels == 2 || samplesPerBlock % 2 == 0);
        blockBytes = 7ull * channels + (static_cast<std::uint64_t>(samplesPerBlock >= 2 ? samplesPerBlock - 2 : 0) *
                                            channels + 1) / 2;
    } else {
        // After the first sample, eight a channel at a time.
        fits = samplesPerBlock >= 1 && (samplesPerBlock - 1) % 8 == 0;
        blockBytes = 4ull * channels + (samplesPerBlock >= 1 ? samplesPerBlock - 1 : 0) / 2ull * channels;
    }
    if (blockAlign == 0 || !fits || blockBytes > blockAlign)
        return "its ADPCM blocks of " + n(blockAlign) + " bytes cannot hold the " + n(samplesPerBlock) +
               " samples a block of " + channelsText(channels) + " it claims";
    return "";
}

std::string waveDamage(const Bytes& b, const MixerFormat& mixer)
{
    // SDL also takes a file whose length field reads "WAVE" as one without a length.
    std::uint64_t at = 0;
    if (b.tag(4, "WAVE") && (b.tag(0, "RIFF") || b.tag(0, "WAVE")))
        at = 8;
    else if (b.tag(0, "RIFF") && b.tag(8, "WAVE"))
        at = 12;
    else
        return "";
    bool formatRead = false;
    std::uint32_t code = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0, samplesPerBlock = 0;
    // SDL reads each chunk up to the sound data into memory of the size it claims.
    for (;;) {
        if (!b.has(at, 8))
            return "the wave file ends before its sound data";
        const std::uint64_t length = b.le32(at + 4);
        if (!b.has(at + 8, length))
            return "a chunk of the wave file at byte " + n(at) + " claims " + n(length) +
                   " bytes, past the end of the file (" + n(b.size()) + " bytes)";
        const std::uint64_t body = at + 8;
        if (!formatRead) {
            if (b.tag(at, "fmt ")) {
                if (length < 16)
                    return "the format chunk of the wave file at byte " + n(at) + " holds " + n(length) +
                           " bytes, fewer than the 16 of a format";
                code = b.le16(body);
                channels = b.le16(body + 2);
                rate = b.le32(body + 4);
                blockAlign = b.le16(body + 12);
                bits = b.le16(body + 14);
                if (code == 1) {
                    if (bits != 8 && bits != 16)
                        return ""; // refused by SDL
                } else if (code == 2 || code == 0x11) {
                    // The decoders read the samples a block and (Microsoft's) seven coefficient
                    // pairs behind the format.
                    const std::uint64_t needed = code == 2 ? 50 : 20;
                    if (length < needed)
                        return "the ADPCM format chunk of the wave file at byte " + n(at) + " holds " + n(length) +
                               " bytes, fewer than the " + n(needed) + " its decoder reads";
                    if (code == 2 && b.le16(body + 20) != 7)
                        return ""; // refused by SDL
                    if (bits != 4)
                        return "its ADPCM sound claims " + n(bits) + " bits a sample instead of 4";
                    samplesPerBlock = b.le16(body + 18);
                    const std::string damage = adpcmDamage(code == 2, channels, blockAlign, samplesPerBlock);
                    if (!damage.empty())
                        return damage;
                } else {
                    return ""; // an encoding SDL refuses
                }
                formatRead = true;
            } else if (!b.tag(at, "fact") && !b.tag(at, "LIST")) {
                return ""; // SDL wants the format first
            }
        } else if (b.tag(at, "data")) {
            std::uint64_t bytes = length;
            std::uint16_t format = bits == 8 ? kU8 : kS16LSB;
            if (code != 1) {
                format = kS16LSB;
                bytes = length / blockAlign * samplesPerBlock * channels * 2;
                // SDL keeps the decoded size in 32 bits.
                if (bytes > UINT32_MAX)
                    return "its ADPCM sound would decode to " + n(bytes) + " bytes, more than SDL can hold";
            }
            return conversionDamage(format, static_cast<int>(channels), rate, bytes, mixer);
        }
        at = body + length;
    }
}

// The sample rate of an AIFF file, an 80-bit floating-point number, as SDL's reader takes it.
std::uint32_t saneRate(const Bytes& b, std::uint64_t at)
{
    const std::uint32_t exponentHigh = b.byte(at), exponentLow = b.byte(at + 1);
    // Below 1 Hz (or negative) SDL reads as no rate and refuses the file.
    if (exponentHigh & 0x80 || exponentHigh <= 0x3f)
        return 0;
    if (exponentHigh > 0x40)
        return 0x4000000;
    if (exponentLow > 0x1c)
        return 800000000;
    return (b.byte(at + 2) << 23 | b.byte(at + 3) << 15 | b.byte(at + 4) << 7 | b.byte(at + 5) >> 1) >>
           (29 - exponentLow);
}

std::string aiffDamage(const Bytes& b, const MixerFormat& mixer)
{
    std::uint64_t at = 12;
    bool aiff = b.tag(8, "AIFF");
    // SDL also takes a length that reads as "AIFF" in its byte order as the kind, without a length.
    if (b.tag(4, "FFIA")) {
        at = 8;
        aiff = true;
    } else if (!aiff && !b.tag(8, "8SVX")) {
        return "";
    }
    const char* kind = aiff ? "AIFF" : "8SVX";
    bool format = false, sound = false;
    std::uint64_t start = 0, frames = 0;
    std::uint32_t channels = 0, bits = 0, rate = 0;
    while (!format || !sound) {
        if (!b.has(at, 8))
            return std::string("the ") + kind + " file ends before its sound data";
        const std::uint64_t length = b.be32(at + 4);
        if (length == 0)
            return ""; // SDL stops here, without its sound
        if (!b.has(at + 8, length))
            return std::string("a chunk of the ") + kind + " file at byte " + n(at) + " claims " + n(length) +
                   " bytes, past the end of the file (" + n(b.size()) + " bytes)";
        const std::uint64_t body = at + 8;
        // SDL reads the fields whatever length the chunk has.
        const auto fieldsEnd = [&](std::uint64_t count) { return b.has(body, count); };
        if (aiff && b.tag(at, "SSND")) {
            if (!fieldsEnd(8))
                return "the AIFF file ends inside its SSND chunk";
            start = body + 8 + b.be32(body);
            sound = true;
        } else if (aiff && b.tag(at, "COMM")) {
            if (!fieldsEnd(18))
                return "the AIFF file ends inside its COMM chunk";
            channels = b.be16(body);
            frames = b.be32(body + 2);
            bits = b.be16(body + 6);
            rate = saneRate(b, body + 8);
            if (rate == 0)
                return ""; // refused by SDL
            format = true;
        } else if (!aiff && b.tag(at, "VHDR")) {
            if (!fieldsEnd(14))
                return "the 8SVX file ends inside its VHDR chunk";
            rate = b.be16(body + 12);
            channels = 1;
            bits = 8;
            format = true;
        } else if (!aiff && b.tag(at, "BODY")) {
            frames = length;
            start = body;
            sound = true;
        }
        at = body + length + (length & 1);
    }
    if (bits != 8 && bits != 16)
        return ""; // refused by SDL
    // SDL reserves what the format claims before it reads the sound.
    const std::uint64_t bytes = channels * frames * (bits / 8);
    if (start > b.size() || bytes > b.size() - start)
        return std::string("its ") + kind + " sound claims " + n(frames) + " samples of " + channelsText(channels) +
               " (" + n(bytes) + " bytes), more than the file holds after byte " + n(start);
    return conversionDamage(bits == 8 ? kS8 : kS16MSB, static_cast<int>(channels), rate, bytes, mixer);
}

std::string vorbisDamage(const Bytes& b, const MixerFormat& mixer)
{
    // The decoder skips damaged pages to the next it can read, so every identification header
    // in the file is looked at.
    for (std::size_t header = b.find("\x01vorbis", 7, 0); header != std::string::npos;
         header = b.find("\x01vorbis", 7, header + 1)) {
        if (!b.has(header + 7, 9))
            continue;
        const std::uint32_t version = b.le32(header + 7);
        const std::uint32_t channels = b.byte(header + 11);
        const std::uint32_t rate = b.le32(header + 12);
        // Headers the decoder refuses itself.
        if (version != 0 || channels == 0 || rate == 0)
            continue;
        // The decoded length is not known before decoding, and SDL grows the sound as it goes.
        const std::string damage = conversionDamage(kS16LSB, static_cast<int>(channels), rate, 0, mixer);
        if (!damage.empty())
            return damage;
    }
    return "";
}

std::string flacDamage(const Bytes& b, const MixerFormat& mixer)
{
    // SDL takes the format from the stream information, which must come first; without it the
    // decoder may still end the stream well and SDL converts from a format nobody set.
    const std::uint64_t info = 8;
    if (!b.has(4, 4) || (b.byte(4) & 0x7f) != 0 || (b.be32(4) & 0xffffff) < 34 || !b.has(info, 34))
        return "the FLAC file does not start with its stream information";
    const std::uint32_t rate = b.byte(info + 10) << 12 | b.byte(info + 11) << 4 | b.byte(info + 12) >> 4;
    const std::uint32_t channels = ((b.byte(info + 12) >> 1) & 7) + 1;
    const std::uint64_t frames = static_cast<std::uint64_t>(b.byte(info + 13) & 0x0f) << 32 | b.be32(info + 14);
    return conversionDamage(kS16LSB, static_cast<int>(channels), rate, frames * channels * 2, mixer);
}

// Creative Voice files: a chain of blocks, each with its own rate, channels and length.
std::string vocDamage(const Bytes& b, const MixerFormat& mixer)
{
    if (!b.has(0, 22))
        return "";
    std::uint64_t at = b.le16(20);
    std::uint64_t bytes = 0, silence = 0;
    std::uint16_t format = kU8;
    std::uint32_t channels = 0, rate = 0;
    bool extended = false;
    // Whether SDL was last left with no sound to read, at the end block or behind a sound block
    // of none: it then reads on, and a block that follows goes into the end of the memory set
    // aside for what came before.
    bool drained = false;
    while (b.has(at, 1)) {
        const std::uint32_t type = b.byte(at);
        if (type == 0) {
            if (b.has(at + 1, 1) && b.byte(at + 1) != 0)
                return "the VOC file goes on after its end block at byte " + n(at) +
                       ", which SDL reads into memory it has not set aside";
            break;
        }
        if (!b.has(at, 4))
            break;
        if (drained)
            return "the VOC file goes on after a block of no sound before byte " + n(at) +
                   ", which SDL reads into memory it has not set aside";
        const std::uint64_t length = b.byte(at + 1) | b.byte(at + 2) << 8 | b.byte(at + 3) << 16;
        const std::uint64_t body = at + 4;
        // Where SDL reads the next block: it reads only the header of a silence or an
        // extension block whatever its length, and a marker's two bytes besides its length.
        const std::uint64_t next = type == 3 ? body + 3 : type == 8 ? body + 4 : type == 4 ? body + 2 + length
                                                                                         : body + length;
        if (!b.has(body, next - body) || !b.has(body, length))
            return "a block of the VOC file at byte " + n(at) + " claims " + n(length) +
                   " bytes, past the end of the file (" + n(b.size()) + " bytes)";
        // SDL takes the sound's length as the block's less its header, in 32 bits.
        const std::uint64_t header = type == 1 ? 2 : type == 9 ? 12 : type == 3 ? 3 : type == 8 ? 4 : 0;
        if (length < header)
            return "a block of the VOC file at byte " + n(at) + " is " + n(length) + " bytes, shorter than its " +
                   n(header) + " bytes of header";
        if (type == 1) {
            if (!extended) {
                const std::uint32_t code = b.byte(body);
                if (code == 0)
                    return ""; // refused by SDL
                rate = static_cast<std::uint16_t>(1000000u / (256 - code));
                channels = 1;
            }
            format = kU8;
            bytes += length - 2;
            drained = length == 2;
            extended = false;
        } else if (type == 9) {
            rate = b.le32(body);
            const std::uint32_t bits = b.byte(body + 4);
            channels = b.byte(body + 5);
            if (rate == 0 || (bits != 8 && bits != 16))
                return ""; // refused by SDL
            format = bits == 16 ? kS16LSB : kU8;
            bytes += length - 12;
            drained = length == 12;
        } else if (type == 2) {
            bytes += length;
            drained = length == 0;
        } else if (type == 3) {
            // Silence of a count of samples, at most a 16-bit count once SDL has scaled it to the
            // rate of the sound (which may also scale it to none).
            const std::uint64_t count = b.le16(body);
            silence += std::min<std::uint64_t>(65535, count * 255);
            drained = count * (256 - b.byte(body + 2)) < 255;
        } else if (type == 8) {
            const std::uint32_t code = b.le16(body);
            if (code == 0)
                return ""; // refused by SDL
            const std::uint32_t stereo = b.byte(body + 3) != 0;
            rate = 256000000u / (65536 - code) / (stereo + 1);
            channels = stereo ? 2 : 1;
            extended = true;
        } else {
            at = next;
            continue;
        }
        if (type != 2 && type != 3) {
            const std::string damage = conversionDamage(format, static_cast<int>(channels), rate, 0, mixer);
            if (!damage.empty())
                return damage;
        }
        at = next;
    }
    if (rate == 0)
        return ""; // no sound, refused by SDL
    const int soundChannels = static_cast<int>(channels == 0 ? 1 : channels);
    std::uint64_t growth = 1;
    const std::string damage = conversionPlan(format, soundChannels, rate, mixer, &growth);
    if (!damage.empty())
        return damage;
    if (silence * growth > kMaxVocSilenceBytes)
        return "its silence blocks come to " + n(silence) + " bytes of sound, " + n(silence * growth) +
               " once converted for the mixer, more than the " + n(kMaxVocSilenceBytes) +
               " bytes of silence the game takes from a VOC file";
    return conversionDamage(format, soundChannels, rate, bytes + silence, mixer);
}

} // namespace

std::string conversionDamage(std::uint16_t format, int channels, std::int64_t rate, std::uint64_t bytes,
                             const MixerFormat& mixer)
{
    std::uint64_t growth = 1;
    const std::string damage = conversionPlan(format, channels, rate, mixer, &growth);
    if (!damage.empty())
        return damage;
    // SDL sizes the converted sound in an int.
    if (bytes > static_cast<std::uint64_t>(INT_MAX) || bytes * growth > static_cast<std::uint64_t>(INT_MAX))
        return "its " + std::to_string(bytes) + " bytes of sound at " + std::to_string(rate) + " Hz would take " +
               std::to_string(bytes * growth) + " bytes once converted for the mixer, more than SDL can hold";
    return "";
}

std::string conversionPlan(std::uint16_t format, int channels, std::int64_t rate, const MixerFormat& mixer,
                           std::uint64_t* growthOut)
{
    if (channels < 1 || channels > 255)
        return "the sound claims " + channelsText(channels);
    if (rate < 1 || rate > INT_MAX)
        return "the sound claims a sample rate of " + std::to_string(rate) + " Hz";
    // Counted as SDL's converter builds its steps: byte order, sign, sample size, channels, rate.
    int steps = 0;
    std::uint64_t growth = 1;
    if ((format & 0x1000) != (mixer.format & 0x1000) && (format & 0xff) != 8)
        ++steps;
    if ((format & 0x8000) != (mixer.format & 0x8000))
        ++steps;
    if ((format & 0xff) != (mixer.format & 0xff)) {
        ++steps;
        if ((mixer.format & 0xff) > (format & 0xff))
            growth *= 2;
    }
    int from = channels;
    const int to = mixer.channels;
    if (from != to) {
        if (from == 1 && to > 1) {
            ++steps;
            growth *= 2;
            from = 2;
        }
        if (from == 2 && to == 6) {
            ++steps;
            growth *= 3;
            from = 6;
        }
        if (from == 2 && to == 4) {
            ++steps;
            growth *= 2;
            from = 4;
        }
        while (from * 2 <= to) {
            ++steps;
            growth *= 2;
            from *= 2;
        }
        if (from == 6 && to <= 2) {
            ++steps;
            from = 2;
        }
        if (from == 6 && to == 4) {
            ++steps;
            from = 4;
        }
        while (from % 2 == 0 && from / 2 >= to) {
            ++steps;
            from /= 2;
        }
        if (from != to)
            return "SDL cannot convert the sound's " + channelsText(channels) + " to the mixer's " +
                   channelsText(to);
    }
    // One step for each halving or doubling of the rate, and one for what is left over.
    const std::uint32_t source = static_cast<std::uint32_t>(rate);
    const std::uint32_t target = static_cast<std::uint32_t>(mixer.frequency);
    if (source / 100 != target / 100) {
        const bool up = source < target;
        std::uint32_t low = up ? source : target;
        const std::uint32_t high = up ? target : source;
        while (steps <= kMaxConversionSteps && static_cast<std::uint64_t>(low) * 2 / 100 <= high / 100) {
            ++steps;
            growth *= up ? 2 : 1;
            low *= 2;
        }
        if (low / 100 != high / 100) {
            ++steps;
            growth *= up ? 2 : 1;
        }
    }
    if (steps > kMaxConversionSteps)
        return "converting its " + channelsText(channels) + " at " + std::to_string(rate) + " Hz to the mixer's " +
               channelsText(to) + " at " + std::to_string(mixer.frequency) + " Hz takes more steps than SDL can make";
    *growthOut = growth;
    return "";
}

std::string soundFileDamage(const std::string& path, const MixerFormat& mixer)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    char magic[4] = {};
    if (!file.read(magic, sizeof magic))
        return "";
    // The mixer tells the kinds apart by their first four bytes; only a file of a kind checked
    // here is read whole, and only as far as its size (a path such as /dev/zero has no end).
    const std::string kind(magic, sizeof magic);
    if (kind != "RIFF" && kind != "WAVE" && kind != "FORM" && kind != "OggS" && kind != "fLaC" && kind != "Crea")
        return "";
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return "";
    std::string data(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    if (!file.read(&data[0], size))
        return "";
    const Bytes b(std::move(data));
    if (b.tag(0, "RIFF") || b.tag(0, "WAVE"))
        return waveDamage(b, mixer);
    if (b.tag(0, "FORM"))
        return aiffDamage(b, mixer);
    if (b.tag(0, "OggS"))
        return vorbisDamage(b, mixer);
    if (b.tag(0, "fLaC"))
        return flacDamage(b, mixer);
    if (b.tag(0, "Creative Voice File\x1a"))
        return vocDamage(b, mixer);
    return "";
}
