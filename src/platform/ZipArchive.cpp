/*
 * Writes and reads zip archives through libzip. Writing first collects the files as sources; their
 * data is read, compressed and written in zip_close, so progress is reported and write errors
 * appear there. The reading routines open the archive read-only for one call and let it go with
 * zip_discard, which writes nothing.
 */
#include "platform/ZipArchive.h"

#include "kit/tvTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include <cstdio>
#include <unistd.h>

namespace {

QString ZipErrorText(zip_t* Archive) { return QString::fromLocal8Bit(zip_strerror(Archive)); }

// Data points to the caller's function object; an empty one is skipped, as calling it would throw.
void ReportProgress(zip_t*, double Fraction, void* Data)
{
    if (const auto* Progress = static_cast<const TZipProgress*>(Data); Progress && *Progress)
        (*Progress)(Fraction);
}

} // namespace

bool WriteZipArchive(const QString& ArchivePath, const QString& BaseFolder, const QStringList& Files,
                     const QString& Comment, const TZipProgress& Progress, QString& Error)
{
    Error.clear();
    int Code = 0;
    zip_t* Archive = zip_open(QFile::encodeName(ArchivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
    if (Archive == nullptr) {
        // With no archive to ask for its error, the text is made from the code zip_open left.
        zip_error_t ZipError;
        zip_error_init_with_code(&ZipError, Code);
        Error = QString::fromLocal8Bit(zip_error_strerror(&ZipError));
        zip_error_fini(&ZipError);
        return false;
    }
    const QDir Base(BaseFolder);
    for (const QString& Name : Files) {
        // Opened through the one door now (libzip would only find a missing file, or wait on a
        // FIFO, when it writes the archive), then read by libzip from that handle.
        const TOpenedFile Opened = OpenFileOfKind(Base.filePath(Name), TFileKind::Log);
        // The stream gets a descriptor of its own, because Opened goes out of scope at the end of
        // this round while libzip reads the stream only in zip_close.
        FILE* Stream = Opened.File ? ::fdopen(::dup(Opened.File->handle()), "rb") : nullptr;
        if (Stream == nullptr) {
            Error = Name + QStringLiteral(": cannot be read") + (Opened.Present && !Opened.Refused.isEmpty() ? QStringLiteral(" (") + Opened.Refused + QLatin1Char(')') : QString());
            zip_discard(Archive);
            return false;
        }
        // Start 0 and length -1 take the whole file. Once made, the source owns the stream and
        // closes it; only when it could not be made is the stream closed here.
        zip_source_t* Source = zip_source_filep(Archive, Stream, 0, -1);
        if (Source == nullptr)
            std::fclose(Stream);
        const QByteArray EntryName = Name.toUtf8();
        // A name listed twice replaces its earlier entry instead of failing. On success the
        // archive owns the source, so it is freed below only after a failure.
        const zip_int64_t Index =
            Source ? zip_file_add(Archive, EntryName.constData(), Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (Index < 0) {
            Error = Name + QStringLiteral(": ") + ZipErrorText(Archive);
            if (Source)
                zip_source_free(Source);
            zip_discard(Archive);
            return false;
        }
        // Level 1: the fastest deflate.
        zip_set_file_compression(Archive, zip_uint64_t(Index), ZIP_CM_DEFLATE, 1);
    }
    const QByteArray CommentBytes = Comment.toUtf8();
    zip_set_archive_comment(Archive, CommentBytes.constData(), zip_uint16_t(CommentBytes.size()));
    // Reports in steps of about one hundredth. The cast only fits the C signature: ReportProgress
    // reads the object as const, and Progress outlives the zip_close below.
    zip_register_progress_callback_with_state(Archive, 0.01, ReportProgress, nullptr,
                                              const_cast<TZipProgress*>(&Progress));
    if (zip_close(Archive) != 0) {
        Error = ZipErrorText(Archive);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(Archive);
        QFile::remove(ArchivePath);
        return false;
    }
    return true;
}

bool ReadZipArchive(const QString& ArchivePath, QString& Comment, QStringList& Names)
{
    Comment.clear();
    Names.clear();
    int Code = 0;
    // ZIP_CHECKCONS adds consistency checks, so an archive with contradictory directories is
    // refused here rather than listed.
    zip_t* Archive = zip_open(QFile::encodeName(ArchivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &Code);
    if (Archive == nullptr)
        return false;
    int Length = 0;
    if (const char* Text = zip_get_archive_comment(Archive, &Length, ZIP_FL_ENC_GUESS))
        Comment = QString::fromUtf8(Text, Length);
    const zip_int64_t Count = zip_get_num_entries(Archive, 0);
    for (zip_int64_t i = 0; i < Count; ++i)
        Names.append(QString::fromUtf8(zip_get_name(Archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS)));
    zip_discard(Archive);
    return true;
}

QByteArray ReadZipEntry(const QString& ArchivePath, const QString& Name)
{
    int Code = 0;
    zip_t* Archive = zip_open(QFile::encodeName(ArchivePath).constData(), ZIP_RDONLY, &Code);
    if (Archive == nullptr)
        return {};
    QByteArray Data;
    zip_stat_t Stat;
    // The buffer is sized from the entry's uncompressed size, so an entry without a known size is
    // not read.
    if (zip_stat(Archive, Name.toUtf8().constData(), 0, &Stat) == 0 && (Stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* File = zip_fopen_index(Archive, Stat.index, 0)) {
            Data.resize(qsizetype(Stat.size));
            // A short read or an error (-1) empties the result, so no half-read content is
            // returned; the caller cannot tell this from an empty or missing entry.
            if (zip_fread(File, Data.data(), Stat.size) != zip_int64_t(Stat.size))
                Data.clear();
            zip_fclose(File);
        }
    }
    zip_discard(Archive);
    return Data;
}
