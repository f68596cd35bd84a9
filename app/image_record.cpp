/*
 * Holds the single ImageRecord and routes every write to it through RecordTransitions, a friend
 * whose static methods are the only code that touches its fields. The free functions wrap those
 * methods and add the display side: after Load or Exchange they call ShowRecordPicture so the
 * window rebuilds from the new picture, and CommitDisplayPicture hands the replaced picture to the
 * edit history.
 */
#include "app/image_record.h"

#include "app/edit_history.h"
#include "app/pointer.h"
#include "app/window_display.h"

#include <utility>

// The one place the record's fields are written.
class RecordTransitions {
public:
    static ImageRecord& Of();
    static void Install(Picture picture, const std::string& formatName)
    {
        ImageRecord& record = Of();
        // The lock spans the move, so a reader holding RecordMutex never sees a half-replaced
        // picture, and loaded_ stays false until Load runs.
        std::lock_guard lock(RecordMutex());
        record.loaded_ = false;
        record.picture_ = std::move(picture);
        record.formatName_ = formatName;
    }
    // These two write only the names and take no RecordMutex; the picture and loaded_ are written
    // under it.
    static void NoteFormat(const std::string& formatName) { Of().formatName_ = formatName; }
    static void Rename(const std::string& fileName) { Of().fileName_ = fileName; }
    static void Release(Picture* kept)
    {
        ImageRecord& record = Of();
        std::lock_guard lock(RecordMutex());
        record.loaded_ = false;
        if (kept)
            *kept = std::move(record.picture_);
        record.picture_ = Picture{};
    }
    // False (nothing loaded) when there is no picture or memory is short.
    static bool Load()
    {
        ImageRecord& record = Of();
        std::lock_guard lock(RecordMutex());
        // AsDisplayed can fail when memory is short, and the picture is then dropped as well, so a
        // failed Load leaves the record with no picture.
        record.loaded_ = record.picture_ && AsDisplayed(&record.picture_);
        if (!record.loaded_)
            record.picture_ = Picture{};
        return record.loaded_;
    }
    static bool Exchange(Picture* picture)
    {
        ImageRecord& record = Of();
        std::lock_guard lock(RecordMutex());
        // Nothing is swapped unless a picture is loaded and the offered one is non-empty, so an
        // empty picture never becomes the record's through here.
        if (!record.loaded_ || !*picture)
            return false;
        std::swap(record.picture_, *picture);
        return true;
    }
};

namespace {

ImageRecord record;
std::mutex recordMutex;

}  // namespace

ImageRecord& RecordTransitions::Of()
{
    return record;
}

PictureView ImageRecord::View() const
{
    return picture_ ? picture_.View() : PictureView{};
}

const ImageRecord& Record()
{
    return record;
}

std::mutex& RecordMutex()
{
    return recordMutex;
}

bool InstallPicture(Picture picture, const std::string& formatName)
{
    if (!picture) {
        ReleaseImage();
        return false;
    }
    RecordTransitions::Install(std::move(picture), formatName);
    return true;
}

void NoteFormatName(const std::string& formatName)
{
    RecordTransitions::NoteFormat(formatName);
}

void RenameImage(const std::string& fileName)
{
    RecordTransitions::Rename(fileName);
}

void ReleaseImage()
{
    RecordTransitions::Release(nullptr);
}

void ReleaseImageInto(Picture* kept)
{
    RecordTransitions::Release(kept);
}

void CreateDisplayBitmap(pf::Window client)
{
    SetWaitPointer(client);
    RecordTransitions::Load();
    ShowRecordPicture(client);
}

bool CommitDisplayPicture(pf::Window client, Picture picture)
{
    // The file's metadata stays with the edited picture, which is no longer
    // the pixels the file stored (undo brings those back, marked as they were).
    if (picture) {
        // Copied before the exchange, while the record still holds the picture whose metadata came
        // from the file.
        picture.metadata = record.picture().metadata;
        picture.pixelsEdited = true;
    }
    // On failure the picture is left as it was passed in, so nothing reaches the edit history.
    if (!ExchangeDisplayPicture(client, &picture))
        return false;
    // The replaced picture is moved into the history, not copied.
    if (picture)
        RememberEdit(client, EditState{std::move(picture), record.fileName()});
    else
        ClearEditHistory(client);
    return true;
}

bool ExchangeDisplayPicture(pf::Window client, Picture* picture)
{
    if (!RecordTransitions::Exchange(picture))
        return false;
    ShowRecordPicture(client);
    return true;
}
