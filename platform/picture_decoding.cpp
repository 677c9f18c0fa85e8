#include "platform/picture_decoding.h"

#include <QResource>

#include <sys/mman.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <numeric>

namespace zentik {
namespace {

constexpr std::size_t kBytesPerPixel = 4;       // 0xffRRGGBB, as drawing takes it
constexpr std::size_t kPictureAlignment = 64;   // bytes: each picture starts on a cache line
constexpr std::size_t kHugePage = 2 << 20;      // bytes

std::size_t RoundUp(std::size_t value, std::size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Memory for every picture at once, in huge pages where the system has them.
// One mapping and a handful of page faults, where one mapping per picture and
// a fault per 4 KiB page keep the decoding threads queueing in the kernel.
class PixelBlock {
public:
    explicit PixelBlock(std::size_t bytes) : size_(RoundUp(bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE))))
    {
        if (size_ == 0) return;
        // Room to start the block on a huge page boundary; the slack is given back.
        void* mapped = mmap(nullptr, size_ + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) munmap(mapped, aligned - start);
        munmap(reinterpret_cast<void*>(aligned + size_), start + kHugePage - aligned);
        base_ = reinterpret_cast<uchar*>(aligned);
        madvise(base_, size_, MADV_HUGEPAGE);
    }
    ~PixelBlock()
    {
        if (base_ != nullptr) munmap(base_, size_);
    }
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    uchar* At(std::size_t offset) const { return base_ == nullptr ? nullptr : base_ + offset; }

private:
    std::size_t size_;
    uchar* base_ = nullptr;
};

// Where one picture goes in the block; zero size when its header does not read.
struct Place {
    int width = 0;
    int height = 0;
    std::size_t offset = 0;
    bool decoded = false;

    std::size_t Bytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel; }
};

// One decompressor for each picture: one that failed may be left in a state
// that spoils the next picture.
class Decompressor {
public:
    Decompressor() : handle_(tjInitDecompress()) {}
    ~Decompressor()
    {
        if (handle_ != nullptr) tjDestroy(handle_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    tjhandle Handle() const { return handle_; }

private:
    tjhandle handle_;
};

const unsigned char* Data(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

unsigned long Size(const QByteArray& bytes)
{
    return static_cast<unsigned long>(bytes.size());
}

bool ReadSize(const QByteArray& bytes, Place& place)
{
    const Decompressor decompressor;
    int subsampling = 0;
    int colourSpace = 0;
    return decompressor.Handle() != nullptr &&
           tjDecompressHeader3(decompressor.Handle(), Data(bytes), Size(bytes), &place.width, &place.height,
                               &subsampling, &colourSpace) == 0;
}

// A warning counts as a failure too: a picture cut short would otherwise come
// out with its missing part filled in grey.
bool Decode(const QByteArray& bytes, const Place& place, uchar* pixels)
{
    const Decompressor decompressor;
    return decompressor.Handle() != nullptr &&
           tjDecompress2(decompressor.Handle(), Data(bytes), Size(bytes), pixels, place.width,
                         place.width * static_cast<int>(kBytesPerPixel), place.height, TJPF_BGRA,
                         TJFLAG_STOPONWARNING) == 0;
}

void ReleaseBlock(void* block)
{
    delete static_cast<std::shared_ptr<PixelBlock>*>(block);
}

}  // namespace

struct PictureDecoding::Work {
    std::vector<PictureFile> files;
    std::vector<Place> places;
    std::vector<std::size_t> order;  // largest first, so that the threads finish together
    std::shared_ptr<PixelBlock> block;
    std::atomic<std::size_t> next{0};
};

PictureFile ResourcePicture(const QString& path)
{
    // Shares the bytes where rcc stored them uncompressed; copies only otherwise.
    return {path, QResource(path).uncompressedData()};
}

std::size_t PictureDecoding::DefaultThreads()
{
    return std::max(2U, std::thread::hardware_concurrency()) - 1;
}

PictureDecoding::PictureDecoding(std::vector<PictureFile> files, std::size_t threads) : work_(std::make_unique<Work>())
{
    work_->files = std::move(files);
    // Starting threads is slow enough to matter: the caller starts one, which does the rest.
    lead_ = std::jthread(Lead, std::ref(*work_), threads);
}

PictureDecoding::PictureDecoding(PictureDecoding&&) noexcept = default;
PictureDecoding::~PictureDecoding() = default;

void PictureDecoding::Lead(Work& work, std::size_t threads)
{
    work.places.resize(work.files.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < work.files.size(); ++i) {
        Place& place = work.places[i];
        if (!ReadSize(work.files[i].bytes, place)) place = Place{};
        place.offset = total;
        total += RoundUp(place.Bytes(), kPictureAlignment);
    }
    work.block = std::make_shared<PixelBlock>(total);
    work.order.resize(work.files.size());
    std::iota(work.order.begin(), work.order.end(), std::size_t{0});
    std::stable_sort(work.order.begin(), work.order.end(),
                     [&](std::size_t a, std::size_t b) { return work.places[a].Bytes() > work.places[b].Bytes(); });

    const auto decodeUntilDone = [&work] {
        for (std::size_t n = work.next++; n < work.order.size(); n = work.next++) {
            Place& place = work.places[work.order[n]];
            uchar* pixels = work.block->At(place.offset);
            if (place.Bytes() == 0 || pixels == nullptr) continue;
            place.decoded = Decode(work.files[work.order[n]].bytes, place, pixels);
        }
    };
    std::vector<std::jthread> helpers;
    const std::size_t helperCount = std::max<std::size_t>(std::min(threads, work.files.size()), 1) - 1;
    helpers.reserve(helperCount);
    for (std::size_t i = 0; i < helperCount; ++i) helpers.emplace_back(decodeUntilDone);
    decodeUntilDone();
}

const std::vector<PictureFile>& PictureDecoding::Files() const
{
    return work_->files;
}

std::vector<QImage> PictureDecoding::Take()
{
    lead_.join();
    std::vector<QImage> images(work_->places.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Place& place = work_->places[i];
        if (!place.decoded) continue;
        // Each picture keeps the block alive; drawing takes the format as it is, so nothing is copied.
        images[i] = QImage(work_->block->At(place.offset), place.width, place.height,
                           static_cast<qsizetype>(place.width) * static_cast<qsizetype>(kBytesPerPixel),
                           QImage::Format_RGB32, ReleaseBlock, new std::shared_ptr<PixelBlock>(work_->block));
    }
    return images;
}

}  // namespace zentik
