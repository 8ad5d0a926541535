/*
 * Converts between UTF-16 text and CP932 bytes through glibc iconv, keeping one descriptor per
 * direction per thread and resetting it before each use. Both directions run iconv in a loop over
 * a growing output buffer, which doubles on E2BIG. On an unconvertible unit the encoder writes the
 * caller's substitute and skips two input bytes, while the decoder writes U+FFFD and skips one
 * byte. When the converter cannot be opened, only ASCII passes through and everything else is
 * substituted or replaced. safePrefixLength works on the bytes alone, using the lead-byte ranges.
 */
#include "core/Cp932Codec.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One iconv descriptor per direction and thread; iconv_open is costly next to short texts.
class IconvHandle
{
public:
    IconvHandle(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        // iconv_open returns (iconv_t)-1 on failure, and that value is never passed to
        // iconv_close.
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;
    iconv_t get()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return m_cd;
    }
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

private:
    iconv_t m_cd;
};

IconvHandle &encoder()
{
    // The descriptor is thread_local because it carries conversion state and must not be shared
    // between threads; each thread opens its own on first use.
    thread_local IconvHandle h("CP932", "UTF-16LE");
    return h;
}

IconvHandle &decoder()
{
    thread_local IconvHandle h("UTF-16LE", "CP932");
    return h;
}

} // namespace

QByteArray Cp932Codec::encode(QStringView text, const Substitute &substitute, bool *lossless)
{
    if (lossless)
        *lossless = true;
    QByteArray out;
    if (text.isEmpty())
        return out;
    IconvHandle &h = encoder();
    if (!h.valid()) {
        // Without the converter only ASCII can be written faithfully.
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                out.append(char(c.unicode()));
            } else {
                out.append(substitute(c.unicode()));
                if (lossless)
                    *lossless = false;
            }
        }
        return out;
    }
    iconv_t cd = h.get();
    // Native-endian UTF-16 units; x86 and ARM Linux are little-endian, as the converter expects.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16LE input assumed");
    const char16_t *units = text.utf16();
    char *in = reinterpret_cast<char *>(const_cast<char16_t *>(units));
    size_t inLeft = size_t(text.size()) * 2;
    // CP932 needs at most two bytes per UTF-16 unit, so this start size fits every mapped
    // character, and growth is needed mainly for long substitutes.
    out.resize(text.size() * 2 + 16);
    size_t used = 0;
    while (inLeft > 0) {
        char *o = out.data() + used;
        size_t outLeft = size_t(out.size()) - used;
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        used = size_t(o - out.data());
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: the unit at `in` has no code (a lone or paired surrogate, or a
        // character outside CP932). Substitute it and go on with the next unit.
        const char16_t unit = *reinterpret_cast<const char16_t *>(in);
        const QByteArray sub = substitute(unit);
        if (lossless)
            *lossless = false;
        // The buffer grows until the substitute fits after the bytes already written.
        while (size_t(out.size()) - used < size_t(sub.size()))
            out.resize(out.size() * 2);
        memcpy(out.data() + used, sub.constData(), size_t(sub.size()));
        used += size_t(sub.size());
        in += 2;
        inLeft -= 2;
        // The converter is reset after the skip so the next call starts from its initial state.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(qsizetype(used));
    return out;
}

QByteArray Cp932Codec::encode(QStringView text, QByteArrayView replacement, bool *lossless)
{
    const QByteArray rep = replacement.toByteArray();
    // The fixed replacement is copied once and returned for every unmappable unit.
    return encode(text, [&rep](char16_t) { return rep; }, lossless);
}

bool Cp932Codec::canEncode(QStringView text)
{
    bool lossless = true;
    // The text is encoded fully and the result is discarded; only the lossless flag matters.
    encode(text, QByteArrayView("?"), &lossless);
    return lossless;
}

QString Cp932Codec::decode(QByteArrayView bytes)
{
    QString out;
    if (bytes.isEmpty())
        return out;
    IconvHandle &h = decoder();
    if (!h.valid()) {
        for (char c : bytes)
            out.append(uchar(c) < 0x80 ? QChar(char16_t(uchar(c))) : QChar(QChar::ReplacementCharacter));
        return out;
    }
    iconv_t cd = h.get();
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    QByteArray buf;
    // Each CP932 byte yields at most one UTF-16 unit of two bytes, so one pass normally fits.
    buf.resize(bytes.size() * 2 + 16);
    size_t used = 0;
    auto ensure = [&](size_t extra) {
        while (size_t(buf.size()) - used < extra)
            buf.resize(buf.size() * 2);
    };
    while (inLeft > 0) {
        char *o = buf.data() + used;
        size_t outLeft = size_t(buf.size()) - used;
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        used = size_t(o - buf.data());
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            buf.resize(buf.size() * 2);
            continue;
        }
        // Invalid or incomplete sequence: one replacement character per offending byte.
        ensure(2);
        const char16_t rep = 0xFFFD;
        memcpy(buf.data() + used, &rep, 2);
        used += 2;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // buf holds native UTF-16 units and used counts bytes, hence the halving.
    out = QString(reinterpret_cast<const QChar *>(buf.constData()), qsizetype(used / 2));
    return out;
}

qsizetype Cp932Codec::safePrefixLength(QByteArrayView bytes, qsizetype maxBytes)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        // A lead byte in the last position counts as one byte, since no trail byte follows it. For
        // example, with bytes 41 82 A0 and maxBytes 2, the first byte moves i to 1; the pair would
        // then end at 3, which is more than 2, so the result is 1.
        const qsizetype step = (isLeadByte(uchar(bytes[i])) && i + 1 < n) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}
