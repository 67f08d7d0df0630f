#include "common/imagemetadata.h"

#include <QColorSpace>
#include <QImageReader>
#include <QTransform>
#include <QLoggingCategory>

#include <exiv2/exif.hpp>
#include <exiv2/basicio.hpp>
#include <exiv2/error.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/tiffimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcMetadata, "lumora.metadata", QtWarningMsg)

// Exiv2 speaks through a process-wide handler, and parts of it (its XMP toolkit, met when an
// EXIF block carries XMP) are not safe on several threads: every call goes through this lock.
std::mutex &exiv2Lock()
{
    static std::mutex lock;
    static const bool ready = [] {
        Exiv2::LogMsg::setHandler([](int level, const char *text) {
            qCDebug(lcMetadata, "Exiv2 (%d): %s", level, text);
        });
        Exiv2::XmpParser::initialize();
        return true;
    }();
    Q_UNUSED(ready);
    return lock;
}

bool isMakerNote(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    return group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group)
           || datum.key() == "Exif.Photo.MakerNote";
}

// IFD0, the Exif, GPS and interoperability IFDs, IFD1 and the maker note stay; sub-images,
// further IFDs and raw-file IFDs have no place beside a JPEG or PNG picture, nor have IFD0's
// pointers to the source's own image data.
bool belongsInOutput(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    if (group == "Image") {
        static const std::set<std::string> imageData = {
            "Exif.Image.StripOffsets", "Exif.Image.StripByteCounts", "Exif.Image.RowsPerStrip",
            "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts",
            "Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength",
            "Exif.Image.SubIFDs", "Exif.Image.PhotometricInterpretation"};
        return imageData.count(datum.key()) == 0;
    }
    return group == "Photo" || group == "GPSInfo" || group == "Iop" || group == "Thumbnail"
           || isMakerNote(datum);
}

template <typename Test>
void eraseIf(Exiv2::ExifData &data, Test test)
{
    for (auto it = data.begin(); it != data.end();) {
        if (test(*it))
            it = data.erase(it);
        else
            ++it;
    }
}

// The whole set as a TIFF structure, written from scratch. Exiv2's own EXIF writer drops
// entries of its choosing from anything larger than a JPEG segment; the TIFF writer keeps all.
QByteArray serialise(const Exiv2::ExifData &data, Exiv2::ByteOrder order)
{
    Exiv2::MemIo io;
    Exiv2::TiffParser::encode(io, nullptr, 0, order, data, Exiv2::IptcData(), Exiv2::XmpData());
    if (io.size() <= 0 || io.size() > INT_MAX)
        return {};
    return QByteArray(reinterpret_cast<const char *>(io.mmap()), int(io.size()));
}

// How many entries Exiv2 reads back from a block it wrote; -1 when it reads nothing.
long entriesReadBack(const QByteArray &bytes)
{
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                              uint32_t(bytes.size()));
    return data.empty() ? -1 : data.count();
}

long entryBytes(const Exiv2::Exifdatum &datum)
{
    return 12 + datum.size() + datum.sizeDataArea();
}

// Hands the block, as Exiv2 reads it, to change, under Exiv2's lock, and returns what change
// makes of it; empty when the block cannot be read. The block comes from the file: whatever
// Exiv2 throws on it ends here, in a debug line that starts with failure.
template <typename Change>
QByteArray changedExif(const QByteArray &tiffExif, const char *failure, Change change)
{
    if (tiffExif.size() < 8)
        return {};
    std::lock_guard<std::mutex> hold(exiv2Lock());
    try {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            data, reinterpret_cast<const Exiv2::byte *>(tiffExif.constData()), uint32_t(tiffExif.size()));
        if (data.empty() || order == Exiv2::invalidByteOrder)
            return {};
        return change(data, order);
    } catch (const std::exception &error) {
        qCDebug(lcMetadata, "%s: %s", failure, error.what());
    } catch (...) {
        qCDebug(lcMetadata, "%s", failure);
    }
    return {};
}

// The block with data's new values written where the old ones lie, so that nothing else of it
// changes; empty when Exiv2 cannot do that. Exiv2 changes a damaged block in place as readily
// as a sound one: the change is kept only when every entry reads back from it.
QByteArray changedInPlace(const QByteArray &tiffExif, Exiv2::ExifData &data, Exiv2::ByteOrder order)
{
    QByteArray inPlace(tiffExif.constData(), tiffExif.size());
    Exiv2::Blob rewritten;
    if (Exiv2::ExifParser::encode(rewritten, reinterpret_cast<Exiv2::byte *>(inPlace.data()),
                                  uint32_t(inPlace.size()), order, data)
            == Exiv2::wmNonIntrusive
        && entriesReadBack(inPlace) == data.count())
        return inPlace;
    return {};
}

// The whole set written anew; empty when it does not read back whole.
QByteArray writtenAnew(const Exiv2::ExifData &data, Exiv2::ByteOrder order)
{
    const QByteArray bytes = data.empty() ? QByteArray() : serialise(data, order);
    return !bytes.isEmpty() && entriesReadBack(bytes) == data.count() ? bytes : QByteArray();
}

// Hands the image's EXIF block to change under Exiv2's lock; when change reports that it set new
// values, they take the room of the old ones when they can, else the block is written anew, and
// the image gets it. A block that cannot be read or written stays as it was.
template <typename Change>
void changeValues(QImage &image, const char *failure, Change change)
{
    const QByteArray original = ImageMetadata::exif(image);
    const QByteArray changed = changedExif(original, failure, [&](Exiv2::ExifData &data, Exiv2::ByteOrder order) {
        if (!change(data))
            return QByteArray();
        QByteArray bytes = changedInPlace(original, data, order);
        if (bytes.isEmpty())
            bytes = writtenAnew(data, order);
        if (bytes.isEmpty())
            qCDebug(lcMetadata, "%s", failure);
        return bytes;
    });
    if (!changed.isEmpty())
        ImageMetadata::setExif(image, changed);
}

QByteArray fitted(Exiv2::ExifData &data, Exiv2::ByteOrder order, int maxBytes)
{
    // What is written must fit and read back.
    QByteArray bytes;
    const auto fits = [&]() {
        bytes = data.empty() ? QByteArray() : serialise(data, order);
        return !bytes.isEmpty() && bytes.size() <= maxBytes && entriesReadBack(bytes) > 0;
    };
    eraseIf(data, [](const Exiv2::Exifdatum &d) { return !belongsInOutput(d); });
    if (fits())
        return bytes;
    qCDebug(lcMetadata, "EXIF block of %d bytes: leaving out the maker note", int(bytes.size()));
    eraseIf(data, isMakerNote);
    if (fits())
        return bytes;
    qCDebug(lcMetadata, "EXIF block of %d bytes: leaving out the thumbnail", int(bytes.size()));
    eraseIf(data, [](const Exiv2::Exifdatum &d) { return d.groupName() == "Thumbnail"; });
    // Then the largest entries, as many as the excess asks for at each round (at least one).
    while (!fits()) {
        if (data.empty())
            return {};
        std::vector<std::pair<long, std::string>> sizes;
        for (const Exiv2::Exifdatum &d : data)
            sizes.emplace_back(entryBytes(d), d.key());
        std::sort(sizes.begin(), sizes.end(), std::greater<>());
        long excess = long(bytes.size()) - maxBytes;
        for (const auto &entry : sizes) {
            qCDebug(lcMetadata, "EXIF block: leaving out %s", entry.second.c_str());
            const auto it = data.findKey(Exiv2::ExifKey(entry.second));
            if (it != data.end())
                data.erase(it);
            excess -= entry.first;
            if (excess <= 0)
                break;
        }
    }
    return bytes;
}

// Makes the picture's size that data states the given one, each value keeping its type when the
// new value fits it; true when it stated another.
bool statePixelSize(Exiv2::ExifData &data, int width, int height)
{
    bool differs = false;
    const auto follow = [&](const char *key, int value) {
        const auto it = data.findKey(Exiv2::ExifKey(key));
        if (it == data.end() || (it->count() == 1 && it->toLong() == value))
            return;
        differs = true;
        if (it->typeId() == Exiv2::unsignedShort && value <= 0xffff)
            *it = uint16_t(value);
        else
            *it = uint32_t(value);
    };
    follow("Exif.Photo.PixelXDimension", width);
    follow("Exif.Photo.PixelYDimension", height);
    // Some phones also state it in IFD0, as a TIFF picture's size; readers show either.
    follow("Exif.Image.ImageWidth", width);
    follow("Exif.Image.ImageLength", height);
    return differs;
}

// The resolution data states, in dots per metre (see exifReadsWithinBounds); invalid when none
// sound.
QSize statedResolution(const Exiv2::ExifData &data)
{
    const auto unit = data.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    // Inches when the unit is not given; 1 means no unit of length at all.
    const long unitValue = unit == data.end() ? 2 : unit->count() == 1 ? unit->toLong() : 0;
    if (unitValue != 2 && unitValue != 3)
        return QSize();
    const auto perMetre = [&](const char *key) {
        const auto it = data.findKey(Exiv2::ExifKey(key));
        if (it == data.end() || it->count() != 1)
            return -1;
        const Exiv2::Rational r = it->toRational();
        if (r.first <= 0 || r.second <= 0)
            return -1;
        const double perUnit = double(r.first) / double(r.second);
        // Inches as a chosen resolution is written (72 gives 2834), centimetres exactly.
        const int stated = unitValue == 2 ? (perUnit <= 10000 ? int(float(perUnit) / 0.0254f) : -1)
                                          : (perUnit <= 4000 ? qRound(perUnit * 100) : -1);
        return ImageMetadata::isSoundResolution(stated) ? stated : -1;
    };
    const QSize stated(perMetre("Exif.Image.XResolution"), perMetre("Exif.Image.YResolution"));
    return stated.isValid() ? stated : QSize();
}

} // namespace

namespace ImageMetadata {

QString exifTextKey()
{
    return QStringLiteral("x-lumora-exif");
}

void setExif(QImage &image, const QByteArray &tiffExif)
{
    if (image.isNull() || tiffExif.isEmpty())
        return;
    image.setText(exifTextKey(), QString::fromLatin1(tiffExif.toBase64()));
}

QByteArray exif(const QImage &image)
{
    const QString text = image.text(exifTextKey());
    if (text.isEmpty())
        return {};
    return QByteArray::fromBase64(text.toLatin1());
}

QByteArray uprightExif(const QByteArray &tiffExif, int maxBytes, const QSize &pixels)
{
    if (maxBytes < 8)
        return {};
    return changedExif(tiffExif, "EXIF block left out", [&](Exiv2::ExifData &data, Exiv2::ByteOrder order) {
        // Upright, every orientation it states: a damaged block may state it twice, and readers
        // differ in which they believe.
        bool turned = false;
        for (Exiv2::Exifdatum &datum : data) {
            if (datum.key() != "Exif.Image.Orientation")
                continue;
            const long value = datum.count() > 0 ? datum.toLong() : 1;
            turned = turned || (value >= 2 && value <= 8);
            datum = uint16_t(1);
        }
        if (pixels.isValid())
            statePixelSize(data, pixels.width(), pixels.height());
        // Readers turn the thumbnail by the orientation too: once that says upright, a
        // thumbnail stored as the camera saw it would show sideways or mirrored.
        const auto isThumbnail = [](const Exiv2::Exifdatum &d) { return d.groupName() == "Thumbnail"; };
        if (turned && std::any_of(data.begin(), data.end(), isThumbnail)) {
            eraseIf(data, isThumbnail);
            return fitted(data, order, maxBytes);
        }
        // Only values changed: the block stays as it came, changed in place.
        if (tiffExif.size() <= maxBytes) {
            const QByteArray inPlace = changedInPlace(tiffExif, data, order);
            if (!inPlace.isEmpty())
                return inPlace;
        }
        return fitted(data, order, maxBytes);
    });
}

void leaveOutThumbnail(QImage &image)
{
    const char failure[] = "EXIF block: its thumbnail could not be left out";
    const QByteArray without = changedExif(exif(image), failure, [&](Exiv2::ExifData &data, Exiv2::ByteOrder order) {
        const auto isThumbnail = [](const Exiv2::Exifdatum &d) { return d.groupName() == "Thumbnail"; };
        if (std::none_of(data.begin(), data.end(), isThumbnail))
            return QByteArray();
        eraseIf(data, isThumbnail);
        const QByteArray bytes = writtenAnew(data, order);
        if (bytes.isEmpty())
            qCDebug(lcMetadata, "%s", failure);
        return bytes;
    });
    if (!without.isEmpty())
        setExif(image, without);
}

void setResolution(QImage &image, int dotsPerInch)
{
    if (dotsPerInch <= 0)
        return;
    changeValues(image, "EXIF block: its resolution could not be changed", [&](Exiv2::ExifData &data) {
        const Exiv2::ExifKey xKey("Exif.Image.XResolution");
        const Exiv2::ExifKey yKey("Exif.Image.YResolution");
        const Exiv2::ExifKey unitKey("Exif.Image.ResolutionUnit");
        const auto x = data.findKey(xKey);
        const auto y = data.findKey(yKey);
        if (x == data.end() && y == data.end())
            return false;
        const auto unit = data.findKey(unitKey);
        // Inches when the unit is not given.
        const bool inches = unit == data.end() || unit->toLong() == 2;
        const auto states = [&](Exiv2::ExifData::const_iterator it) {
            if (it == data.end() || it->count() != 1)
                return false;
            const Exiv2::Rational r = it->toRational();
            return r.second > 0 && qint64(r.first) == qint64(dotsPerInch) * r.second;
        };
        if (inches && states(x) && states(y))
            return false;
        data[xKey.key()] = Exiv2::URational(uint32_t(dotsPerInch), 1);
        data[yKey.key()] = Exiv2::URational(uint32_t(dotsPerInch), 1);
        data[unitKey.key()] = uint16_t(2);
        return true;
    });
}

void setPixelSize(QImage &image)
{
    changeValues(image, "EXIF block: its pixel size could not be changed", [&](Exiv2::ExifData &data) {
        return statePixelSize(data, image.width(), image.height());
    });
}

bool exifReadsWithinBounds(const QByteArray &tiffExif, QSize *statedResolution)
{
    if (statedResolution)
        *statedResolution = QSize();
    if (tiffExif.size() < 8)
        return false;
    const qint64 bound = 2 * qint64(tiffExif.size()) + (qint64(1) << 20);
    std::lock_guard<std::mutex> hold(exiv2Lock());
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(tiffExif.constData()),
                                  uint32_t(tiffExif.size()));
        qint64 held = 0;
        for (const Exiv2::Exifdatum &datum : data)
            held += entryBytes(datum);
        if (data.empty() || held > bound) {
            qCDebug(lcMetadata, "EXIF block of %d bytes left out: Exiv2 holds %lld bytes of it",
                    int(tiffExif.size()), held);
            return false;
        }
        if (statedResolution)
            *statedResolution = ::statedResolution(data);
        return true;
    } catch (const std::exception &error) {
        qCDebug(lcMetadata, "EXIF block of %d bytes left out: %s", int(tiffExif.size()), error.what());
    } catch (...) {
        qCDebug(lcMetadata, "EXIF block of %d bytes left out", int(tiffExif.size()));
    }
    return false;
}

void setStatedResolution(QImage &image, int dotsPerMeterX, int dotsPerMeterY)
{
    const bool stated = isSoundResolution(dotsPerMeterX) && isSoundResolution(dotsPerMeterY);
    const int x = stated ? dotsPerMeterX : DefaultDotsPerMeter;
    const int y = stated ? dotsPerMeterY : DefaultDotsPerMeter;
    // Set only where it differs: a setter detaches, and the pixels may be shared.
    if (image.dotsPerMeterX() != x)
        image.setDotsPerMeterX(x);
    if (image.dotsPerMeterY() != y)
        image.setDotsPerMeterY(y);
}

QSize resolutionStatedToQt(const QImage &image)
{
    // A new image has Qt's default, taken from the screen when it is made.
    const QImage blank(1, 1, QImage::Format_Mono);
    return QSize(image.dotsPerMeterX() != blank.dotsPerMeterX() ? image.dotsPerMeterX() : 0,
                 image.dotsPerMeterY() != blank.dotsPerMeterY() ? image.dotsPerMeterY() : 0);
}

QImage forWriter(const QImage &image)
{
    const QStringList keys = image.textKeys();
    if (!keys.contains(exifTextKey()))
        return image;
    // Wrapped as writable memory that the wrapper does not own: every QImage setter detaches,
    // and a read-only wrapper would copy all the pixels on the first one. Writers only read.
    QImage out(const_cast<uchar *>(image.constBits()), image.width(), image.height(),
               image.bytesPerLine(), image.format());
    out.setColorTable(image.colorTable());
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.setOffset(image.offset());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setColorSpace(image.colorSpace());
    for (const QString &key : keys) {
        if (key != exifTextKey())
            out.setText(key, image.text(key));
    }
    return out;
}

QImage readUpright(QImageReader &reader)
{
    if (!reader.autoTransform())
        return reader.read();
    reader.setAutoTransform(false);
    QImage image = reader.read();
    reader.setAutoTransform(true);
    const QImageIOHandler::Transformations turn = reader.transformation();
    if (image.isNull() || turn == QImageIOHandler::TransformationNone)
        return image;
    // As Qt's reader turns it: mirrored first, then a quarter turn clockwise.
    const QColorSpace space = image.colorSpace();
    image = std::move(image).mirrored(turn & QImageIOHandler::TransformationMirror,
                                      turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90) {
        image = image.transformed(QTransform().rotate(90), Qt::FastTransformation);
        image.setColorSpace(space);
    }
    return image;
}

} // namespace ImageMetadata
