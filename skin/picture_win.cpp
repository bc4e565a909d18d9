/*
 * Keeps one process-wide GDI+ session, decodes picture bytes into bitmaps and encodes bitmaps back
 * as PNG. DecodePicture first checks the size the header declares, then wraps the bytes in a
 * memory stream and lets GDI+ open it. CopyOut checks the real size and moves the pixels into a
 * fresh 32-bit premultiplied bitmap, so the result does not depend on the stream. EnsureGdiplus
 * must succeed before any GDI+ call here, and StopGdiplus belongs after every GDI+ object is gone.
 */
#include "skin/picture_win.h"

#include <shlwapi.h>

#include <vector>

#include "skin/picture_header.h"

namespace moban {

namespace {

// token is what GdiplusStartup returned and GdiplusShutdown needs; running stays false while
// startup has not run or has failed.
struct GdiplusSession {
    ULONG_PTR token = 0;
    bool running = false;
};

GdiplusSession& Session() {
    static GdiplusSession session;
    return session;
}

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
using StreamOwner = std::unique_ptr<IStream, StreamRelease>;

// GDI+ reads an image from its stream lazily: the size is known from the header alone,
// so an oversized picture is refused before any pixel is decoded; the rest is copied
// into a bitmap of its own before the stream goes away.
std::unique_ptr<Gdiplus::Bitmap> CopyOut(Gdiplus::Bitmap* source, PictureError* error) {
    auto fail = [error](PictureError e) {
        if (error) *error = e;
        return nullptr;
    };
    if (!source || source->GetLastStatus() != Gdiplus::Ok) return fail(PictureError::NotAPicture);
    UINT width = source->GetWidth(), height = source->GetHeight();
    if (width == 0 || height == 0) return fail(PictureError::NotAPicture);
    // The product is taken in 64 bits: 10000 x 5000 gives 50 million, over the 40 million limit
    // even though each side fits.
    if (static_cast<unsigned long long>(width) * height > kMaxPicturePixels) return fail(PictureError::TooLarge);
    auto copy =
        std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppPARGB);
    if (copy->GetLastStatus() != Gdiplus::Ok) return fail(PictureError::OutOfMemory);
    // The pixels are converted straight into the copy; drawing the picture over it instead
    // takes many times longer in some GDI+ implementations (Wine's among them).
    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData target{};
    bool copied = false;
    if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &target) == Gdiplus::Ok) {
        // The copy's locked memory, described again with the caller-buffer flag on the read lock,
        // makes GDI+ convert the source pixels straight into the copy.
        Gdiplus::BitmapData into = target;
        copied = source->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                  PixelFormat32bppPARGB, &into) == Gdiplus::Ok;
        if (copied) source->UnlockBits(&into);
        copy->UnlockBits(&target);
    }
    // Used only when the direct conversion fails. SourceCopy writes the pixels, alpha included,
    // instead of blending them over the empty copy.
    if (!copied) {
        Gdiplus::Graphics graphics(copy.get());
        graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        if (graphics.DrawImage(source, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) != Gdiplus::Ok)
            return fail(PictureError::NotAPicture);
    }
    if (error) *error = PictureError::None;
    return copy;
}

bool PngEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    // size counts bytes for the codec array plus the strings it points to, so the buffer is sized
    // by it and not by count.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (lstrcmpiW(codecs[i].MimeType, L"image/png") == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

} // namespace

bool EnsureGdiplus() {
    GdiplusSession& s = Session();
    if (!s.running) {
        Gdiplus::GdiplusStartupInput input;
        // A failed startup leaves running false, so the next call tries again.
        s.running = Gdiplus::GdiplusStartup(&s.token, &input, nullptr) == Gdiplus::Ok;
    }
    return s.running;
}

void StopGdiplus() {
    GdiplusSession& s = Session();
    if (!s.running) return;
    Gdiplus::GdiplusShutdown(s.token);
    // Reset to its defaults, so a later EnsureGdiplus starts a new session.
    s = {};
}

std::unique_ptr<Gdiplus::Bitmap> DecodePicture(std::string_view bytes, PictureError* error) {
    if (error) *error = PictureError::Empty;
    // The size must fit the UINT that SHCreateMemStream takes. The Empty error set above also
    // covers GDI+ failing to start.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu || !EnsureGdiplus()) return nullptr;
    // Some decoders (Wine's among them) decode every pixel as soon as the stream is opened.
    if (std::optional<PictureSize> size = ReadPictureSize(bytes);
        size && size->width * size->height > kMaxPicturePixels) {
        // A header that is not recognised skips this check and leaves the size test to CopyOut.
        if (error) *error = PictureError::TooLarge;
        return nullptr;
    }
    StreamOwner stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!stream) {
        if (error) *error = PictureError::OutOfMemory;
        return nullptr;
    }
    // source is declared after stream and so is destroyed before it, which means the bitmap never
    // outlives the stream it reads.
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream.get()));
    return CopyOut(source.get(), error);
}

std::string EncodePng(Gdiplus::Bitmap& bitmap) {
    CLSID png;
    if (!PngEncoder(&png)) return {};
    IStream* raw = nullptr;
    // TRUE lets the stream free its memory on release.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &raw) != S_OK) return {};
    StreamOwner stream(raw);
    if (bitmap.Save(stream.get(), &png, nullptr) != Gdiplus::Ok) return {};
    STATSTG stat{};
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK) return {};
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    // Save leaves the position at the end, so it is put back to the start before reading.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty() && stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read) != S_OK) return {};
    // Trimmed to what Read actually delivered.
    bytes.resize(read);
    return bytes;
}

} // namespace moban
