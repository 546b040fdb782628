#include "ReportPictureCache.h"

#include "ReportTemplate.h"

#include <QHash>

#include <algorithm>

namespace {

// Arrays of bytes whose keys are known without hashing them.
constexpr size_t kKnownKeys = 16;

// Texts fitted last, kept whole: how many, and how many characters at most.
constexpr size_t kCachedTexts = 8;
constexpr qsizetype kCachedTextChars = qsizetype(32) << 20;

} // namespace

ReportPictureCache::ReportPictureCache() = default;
ReportPictureCache::~ReportPictureCache() = default;

ReportPictureCache::Key ReportPictureCache::keyOf(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    return {bytes.size(), qHash(view, size_t(0)), qHash(view, size_t(0x9e3779b97f4a7c15ull))};
}

ReportPictureCache::Key ReportPictureCache::knownKeyOf(const QByteArray &bytes)
{
    for (const auto &[known, key] : m_knownKeys)
        if (known.isSharedWith(bytes))
            return key;
    const Key key = keyOf(bytes);
    if (m_knownKeys.size() >= kKnownKeys)
        m_knownKeys.pop_front();
    m_knownKeys.emplace_back(bytes, key);
    return key;
}

ReportPictureCache::Entry &ReportPictureCache::entry(const Key &key)
{
    Entry &e = m_entries[key];
    e.used = ++m_clock;
    return e;
}

void ReportPictureCache::kept(const Key &key, long long bytes)
{
    m_entries[key].bytes += bytes;
    m_bytes += bytes;
    while (m_bytes > ReportMaxItemBytes && m_entries.size() > 1) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (!(it->first == key) && (oldest == m_entries.end() || it->second.used < oldest->second.used))
                oldest = it;
        m_bytes -= oldest->second.bytes;
        m_entries.erase(oldest);
    }
}

std::shared_ptr<ReportEncodedPicture> ReportPictureCache::picture(const QByteArray &bytes)
{
    const Key key = knownKeyOf(bytes);
    Entry &e = entry(key);
    if (!e.picture) {
        e.picture = std::make_shared<ReportEncodedPicture>(bytes, &m_scratch);
        // Its bytes stay with it, so later boxes decode from them.
        kept(key, bytes.size());
    } else if (e.picture->bytes() != bytes) { // other bytes of the same hashes: not kept
        return std::make_shared<ReportEncodedPicture>(bytes, &m_scratch);
    }
    return e.picture;
}

QImage ReportPictureCache::forBox(const std::shared_ptr<ReportEncodedPicture> &picture, const QSizeF &box,
                                  const ReportPictureFitting &fitting)
{
    const Key key = knownKeyOf(picture->bytes());
    Entry &e = entry(key);
    if (!e.picture) { // let go of, and asked for again
        e.picture = picture;
        kept(key, picture->bytes().size());
    }
    if (e.picture != picture)
        return picture->forBox(box, fitting);
    for (const BoxImage &b : e.images)
        if (b.box == box && b.fitting == fitting)
            return b.image;
    const QImage image = picture->forBox(box, fitting);
    if (image.isNull())
        return image;
    e.images.push_back({box, fitting, image});
    kept(key, image.sizeInBytes());
    return image;
}

QString ReportPictureCache::richTextPicture(const QByteArray &data, const QString &shape,
                                            const std::function<QString(const QByteArray &)> &make)
{
    const Key key = keyOf(data);
    {
        Entry &e = entry(key);
        if (const auto it = e.richTextGroups.find(shape); it != e.richTextGroups.end())
            return it->second;
    }
    const QString group = make(data);
    entry(key).richTextGroups.emplace(shape, group);
    kept(key, group.size() * qsizetype(sizeof(QChar)));
    return group;
}

QString ReportPictureCache::fittedRichText(const QString &rtf, double width, double height,
                                           const std::function<QString()> &fit)
{
    const size_t hash = qHash(rtf);
    for (const FittedText &t : m_texts)
        if (t.hash == hash && t.width == width && t.height == height && t.rtf == rtf)
            return t.fitted;
    QString fitted = fit();
    m_texts.push_back({rtf, hash, width, height, fitted});
    m_textChars += rtf.size() + fitted.size();
    while (m_texts.size() > kCachedTexts || (m_textChars > kCachedTextChars && !m_texts.empty())) {
        m_textChars -= m_texts.front().rtf.size() + m_texts.front().fitted.size();
        m_texts.pop_front();
    }
    return fitted;
}
