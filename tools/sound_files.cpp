/*
 * Turns float samples into complete sound-file images. WavImage writes a fixed 44-byte RIFF header
 * followed by 16-bit little-endian PCM. OggImage drives a private OggEncoder in a set order:
 * construct it and check Ready, write the three Vorbis headers, feed audio in chunks, send an
 * empty chunk to end the stream, then Finish to collect the bytes. The encoder gathers every Ogg
 * page it emits into one byte vector, which Finish hands back.
 */
#include "tools/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "tools/file_bytes.h"

namespace {

// Appends exactly four characters, so the tag must have at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> WavImage(int rate, int channels, const std::vector<float>& interleaved) {
    // Two bytes per sample, whatever the channel count.
    const uint32_t dataBytes = uint32_t(interleaved.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size counts everything after this field: 36 bytes of header plus the data.
    PutLittle32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittle32(out, 16);
    PutLittle16(out, 1);  // PCM
    PutLittle16(out, channels);
    PutLittle32(out, rate);
    PutLittle32(out, rate * channels * 2);  // bytes a second
    PutLittle16(out, channels * 2);         // bytes a frame
    PutLittle16(out, 16);
    PutTag(out, "data");
    PutLittle32(out, dataBytes);
    for (float sample : interleaved) {
        // Clamped before scaling, so -1 and 1 map to -32767 and 32767 and -32768 is never written;
        // for example 0.5 gives lround(16383.5) = 16384.
        long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
        PutLittle16(out, uint16_t(int16_t(value)));
    }
    return out;
}

namespace {

// One Vorbis stream being encoded into an Ogg image.
class OggEncoder {
public:
    // If the VBR setup fails, only info_ is initialised and ready_ stays false, which the
    // destructor relies on.
    OggEncoder(int channels, int rate, double quality) : channels_(channels) {
        vorbis_info_init(&info_);
        ready_ = vorbis_encode_init_vbr(&info_, channels, rate, float(quality)) == 0;
        if (!ready_) return;
        vorbis_comment_init(&comment_);
        vorbis_analysis_init(&dsp_, &info_);
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, 0x7A656D62);  // a fixed serial number keeps the bytes repeatable
    }
    ~OggEncoder() {
        // These were only initialised when the VBR setup succeeded.
        if (ready_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
            vorbis_comment_clear(&comment_);
        }
        vorbis_info_clear(&info_);
    }
    bool Ready() const { return ready_; }

    // Must run once, after the constructor succeeds and before any Encode.
    void WriteHeaders() {
        ogg_packet header, comment, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &comment, &codebooks);
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &comment);
        ogg_stream_packetin(&stream_, &codebooks);
        Flush();  // the audio starts on a page of its own
    }

    // Encodes `frames` frames from `samples` (interleaved); 0 frames ends the stream.
    void Encode(const float* samples, size_t frames) {
        if (frames > 0) {
            // Vorbis takes one array per channel, so interleaved frames are split out here.
            float** buffer = vorbis_analysis_buffer(&dsp_, int(frames));
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels_; ++c) buffer[c][i] = samples[i * channels_ + c];
        }
        // A count of 0 tells Vorbis the input is over, so the last blocks are released below.
        vorbis_analysis_wrote(&dsp_, int(frames));
        // Each finished block is analysed, passed to bitrate management and drained as packets;
        // full pages are copied out as they form.
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet)) {
                ogg_stream_packetin(&stream_, &packet);
                while (ogg_stream_pageout(&stream_, &page_)) AppendPage();
            }
        }
    }

    // Writes out any partial page still held, so it must come after the end-of-stream Encode.
    std::vector<uint8_t> Finish() {
        Flush();
        return std::move(out_);
    }

private:
    void AppendPage() {
        out_.insert(out_.end(), page_.header, page_.header + page_.header_len);
        out_.insert(out_.end(), page_.body, page_.body + page_.body_len);
    }
    void Flush() {
        while (ogg_stream_flush(&stream_, &page_)) AppendPage();
    }

    int channels_;
    bool ready_ = false;
    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state stream_;
    ogg_page page_;
    std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> OggImage(int rate, int channels, const std::vector<float>& interleaved,
                              double quality) {
    OggEncoder encoder(channels, rate, quality);
    if (!encoder.Ready()) return {};
    encoder.WriteHeaders();
    // With 10000 frames the loop below feeds chunks of 4096, 4096 and 1808; empty input skips
    // straight to the end of the stream.
    const size_t frames = interleaved.size() / channels;
    const size_t chunk = 4096;
    for (size_t done = 0; done < frames; done += chunk)
        encoder.Encode(&interleaved[done * channels], std::min(chunk, frames - done));
    encoder.Encode(nullptr, 0);
    return encoder.Finish();
}
