// PNG decoding through WIC.
#include "PngPicture.h"

#include <windows.h>

#include <wincodec.h>

namespace {

// Releases a COM interface when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_p)
            m_p->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T** operator&() { return &m_p; }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// Initialises COM for the thread while it lives (and only undoes what it did).
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

constexpr uint32_t kMaxPixels = 64u << 20;  // beyond any label

}  // namespace

bool DecodePng(const std::string& bytes, DecodedPicture& out, std::string& error) {
    ComScope com;
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        error = "the imaging component is not available";
        return false;
    }
    hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size()));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder);
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr))
        hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) {
        error = "not an image file";
        return false;
    }
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels) {
        error = "the image is empty or too large";
        return false;
    }
    hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr =
            converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                  nullptr, 0.0, WICBitmapPaletteTypeCustom);
    const UINT stride = width * 3;
    std::vector<uint8_t> pixels(size_t(stride) * height);
    if (SUCCEEDED(hr))
        hr =
            converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data());
    if (FAILED(hr)) {
        error = "the image could not be read as RGB";
        return false;
    }
    for (size_t at = 0; at + 2 < pixels.size(); at += 3)
        std::swap(pixels[at], pixels[at + 2]);  // blue, green, red -> red, green, blue
    out.Width = static_cast<int32_t>(width);
    out.Height = static_cast<int32_t>(height);
    out.Rgb.swap(pixels);
    return true;
}
