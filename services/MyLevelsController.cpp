/*
 * Lists the player's stored levels a page at a time and leads on to playing, editing, sharing,
 * deleting or entering a friend's code. ReadLevels fills levels_ from the folder and ShowPage
 * draws one page of it, so a change in the folder needs both, in that order. The card buttons hand
 * over a slot, which AtSlot turns into a pointer into levels_, good until the next ReadLevels.
 * Deleting and typing a code span several calls and keep their state in deleting_ and typed_.
 * Sharing ends in a callback that can outlive the screen.
 */
#include "services/MyLevelsController.h"

#include <algorithm>
#include <cctype>

#include "board/LevelThumbnail.h"
#include "board/MyLevels.h"
#include "board/SharedLevel.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/Localization.h"
#include "platform/clients/ShareSheet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "screens/AudioManager.h"
#include "screens/EditorSession.h"
#include "screens/LocalizedText.h"
#include "screens/MenuController.h"
#include "services/NativeShare.h"
#include "services/Notice.h"

namespace vemo {

using engine::Color;
using engine::SceneObject;

namespace {

// The picture's colours: empty board cells light, strengths from light to
// full in one hue (as a palette's three steps), blocks a little inset so
// that they read as pieces.
constexpr Color EmptyCell{0.97f, 0.97f, 0.99f, 1};
// Indexed by a cell's strength, 0 for empty up to 3 for full. DrawThumbnail clamps to that range,
// so a further step needs a change in both places.
constexpr Color StrengthColour[4] = {
    EmptyCell, {0.64f, 0.78f, 0.95f, 1}, {0.30f, 0.56f, 0.88f, 1}, {0.12f, 0.30f, 0.62f, 1}};

void ButtonSound() {
    AudioManager::Play(&AudioManager::BtnEffect);
}

// Leaves the text's language as it is, which suits codes, page numbers and what is typed; words in
// the player's language go through SetWords.
void SetText(const SceneObject& object, const std::string& value) {
    if (engine::Text* text = object.GetText()) {
        text->text = value;
    }
}

// A text in the player's language, drawn with that language's font.
void SetWords(const SceneObject& object, const std::string& value) {
    if (engine::Text* text = object.GetText()) {
        text->text = value;
        text->language =
            LocalizedText::LanguageCode(clients::Localization::Main().CurrentLanguage());
    }
}

// Shows a term in the player's language with its placeholder filled.
void SetTerm(const SceneObject& object, const std::string& term, const std::string& value = {}) {
    // An object with a LocalizedText keeps the term and shows it itself; one without gets the
    // composed words written straight into its text.
    if (auto* localized = object.GetBehaviour<LocalizedText>()) {
        localized->term = term;
        localized->Show(value);
    } else {
        SetWords(object, LocalizedText::Compose(term, value));
    }
}

}  // namespace

void MyLevelsController::Describe(engine::BehaviourType<MyLevelsController>& type) {
    type.Operation("Play", &MyLevelsController::Play);
    type.Operation("Edit", &MyLevelsController::Edit);
    type.Operation("NewLevel", &MyLevelsController::NewLevel);
    type.Operation("Share", &MyLevelsController::Share);
    type.Operation("AskDelete", &MyLevelsController::AskDelete);
    type.Operation("DeleteOk", &MyLevelsController::DeleteOk);
    type.Operation("DeleteCancel", &MyLevelsController::DeleteCancel);
    type.Operation("ShareClose", &MyLevelsController::ShareClose);
    type.Operation("PrevPage", &MyLevelsController::PrevPage);
    type.Operation("NextPage", &MyLevelsController::NextPage);
    type.Operation("EnterCode", &MyLevelsController::EnterCode);
    type.Operation("CodeOk", &MyLevelsController::CodeOk);
    type.Operation("CodeCancel", &MyLevelsController::CodeCancel);
    type.Operation("BackToMain", &MyLevelsController::BackToMain);
}

// ---- The list ----------------------------------------------------------------

void MyLevelsController::Start() {
    VemoData::prevScene = SceneName;
    ReadLevels();
    ShowPage();
}

// Builds the list anew from the folder, which ends the life of every pointer AtSlot gave out
// before. page_ may now lie past the end; ShowPage puts that right.
void MyLevelsController::ReadLevels() {
    levels_.clear();
    const MyLevels store = MyLevels::In(GetEngine().DataFolder());
    for (const MyLevels::Entry& entry : store.List()) {
        std::string error;
        std::optional<LevelLayout> level = store.Load(entry.name, error);
        if (!level) {
            // Someone else's file, or one broken outside the game: not listed,
            // and left where it is.
            engine::Log("My levels: " + entry.name + " passed over: " + error);
            continue;
        }
        // The number is the store's own, not the place in the list, so captions stay the same when
        // another level is deleted.
        levels_.push_back({entry.name, entry.number, std::move(*level)});
    }
}

std::string MyLevelsController::Caption(int number) const {
    return LocalizedText::Compose(CaptionTerm, std::to_string(number));
}

void MyLevelsController::ShowPage() {
    // Rounds up: 9 levels give (9 + 3) / 4 = 3 pages. No levels would give 0, and the clamp below
    // needs at least one page to have a valid range.
    const int pages = std::max(1, static_cast<int>((levels_.size() + PageSize - 1) / PageSize));
    // Deleting the only level of the last page leaves page_ one too high; the clamp steps back to
    // the page before.
    page_ = std::clamp(page_, 0, pages - 1);
    for (int slot = 0; slot < PageSize; ++slot) {
        const std::string s = std::to_string(slot);
        const SceneObject card = Find("LevelCard_" + s);
        const size_t index = static_cast<size_t>(page_ * PageSize + slot);
        const bool shown = index < levels_.size();
        // A card without a level is only hidden; its old caption and picture stay until a level
        // fills the slot again.
        card.SetActive(shown);
        if (!shown) {
            continue;
        }
        SetTerm(Find("LevelName_" + s), CaptionTerm, std::to_string(levels_[index].number));
        DrawThumbnail(Find("Thumb_" + s), levels_[index].level);
    }
    Find("EmptyNote").SetActive(levels_.empty());
    const bool paged = pages > 1;
    Find("PrevPageButton").SetActive(paged);
    Find("NextPageButton").SetActive(paged);
    Find("PageText").SetActive(paged);
    SetText(Find("PageText"), std::to_string(page_ + 1) + " / " + std::to_string(pages));
    // At the first or last page the button stays in view but is disabled, while with a single page
    // both are hidden.
    if (engine::Button* prev = Find("PrevPageButton").GetButton()) {
        prev->enabled = page_ > 0;
    }
    if (engine::Button* next = Find("NextPageButton").GetButton()) {
        next->enabled = page_ + 1 < pages;
    }
}

void MyLevelsController::DrawThumbnail(const SceneObject& into, const LevelLayout& level) const {
    if (!into) {
        return;
    }
    // Clears the picture drawn before, since the same frame is reused for other levels. Counting
    // down keeps the remaining indices right even if a destroyed child leaves the list at once.
    for (size_t i = into.ChildCount(); i-- > 0;) {
        into.Child(i).Destroy();
    }
    const LevelThumbnail picture = ThumbnailOf(level);
    // A level without a picture leaves the frame empty, and the divisions below never see zero
    // rows.
    if (picture.rows == 0) {
        return;
    }
    const engine::Vector2 area = into.Size();
    // The smaller ratio keeps the cells square and the whole board inside. A frame of 200 by 100
    // with 5 columns and 4 rows gives min(40, 25) = 25, so left is (200 - 125) / 2 = 37.5 and top
    // is 0.
    const float cell = std::min(area.x / static_cast<float>(picture.columns),
                                area.y / static_cast<float>(picture.rows));
    // Centred in the frame.
    const float left = (area.x - cell * static_cast<float>(picture.columns)) / 2;
    const float top = (area.y - cell * static_cast<float>(picture.rows)) / 2;
    // At least one unit, so that small cells still stand apart: a cell of 25 has a gap of 1.5, one
    // of 10 gets 1 instead of 0.6.
    const float gap = std::max(1.0f, cell * 0.06f);
    for (const LevelThumbnail::Cell& c : picture.cells) {
        // Half the inset goes on each side, which keeps the square centred in its cell. With a
        // cell of 25, a block is 22 wide and starts 1.5 in; other cells are 23.5 wide and start
        // 0.75 in.
        const float inset = c.block ? gap * 2 : gap;
        const SceneObject square = GetEngine().CreateObject("ThumbCell", into);
        // Rows count downwards while the anchored y grows upwards, hence the minus sign.
        square.SetAnchoredPosition({left + static_cast<float>(c.column) * cell + inset / 2,
                                    -(top + static_cast<float>(c.row) * cell + inset / 2)});
        square.SetSize({cell - inset, cell - inset});
        engine::Image& image = square.AddImage();
        // A strength outside 0 to 3 takes the nearest colour instead of reading past the table.
        image.color = StrengthColour[std::clamp(c.strength, 0, 3)];
        if (c.block) {
            image.color.a = VemoData::BlockOpacity + 0.2f;
        }
        image.catchInput = false;
    }
}

// Takes exactly one digit below PageSize; any other text, or a slot with no level behind it, gives
// null, and the callers then do nothing. On the second page (page_ 1) slot "2" is index 1 * 4 + 2
// = 6, so it needs at least seven levels.
const MyLevelsController::Listed* MyLevelsController::AtSlot(const std::string& slot) const {
    if (slot.size() != 1 || slot[0] < '0' || slot[0] >= '0' + PageSize) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(page_ * PageSize + (slot[0] - '0'));
    return index < levels_.size() ? &levels_[index] : nullptr;
}

void MyLevelsController::PrevPage() {
    ButtonSound();
    if (page_ > 0) {
        --page_;
        ShowPage();
    }
}

void MyLevelsController::NextPage() {
    ButtonSound();
    // The next page must hold at least one level. With 8 levels on page_ 1, 2 * 4 = 8 is not below
    // 8, so the page stays.
    if (static_cast<size_t>((page_ + 1) * PageSize) < levels_.size()) {
        ++page_;
        ShowPage();
    }
}

void MyLevelsController::BackToMain() {
    ButtonSound();
    LoadScene("Main");
}

// ---- Play and delete -----------------------------------------------------------

void MyLevelsController::Play(const std::string& slot) {
    ButtonSound();
    const Listed* listed = AtSlot(slot);
    if (listed == nullptr) {
        return;
    }
    // Played as a friend's level is: no pack's progress moves; the way back
    // leads here.
    SharedLevel::Set(listed->level, SharedLevel::Origin::Friend,
                     {SceneName, CaptionTerm, std::to_string(listed->number), TitleTerm});
    LoadScene("Play");
}

void MyLevelsController::Edit(const std::string& slot) {
    ButtonSound();
    const Listed* listed = AtSlot(slot);
    if (listed == nullptr) {
        return;
    }
    std::string error;
    // The editor is given the name, not the layout in levels_, so it opens what the folder holds
    // now.
    if (!EditorSession::OpenSaved(GetEngine(), listed->name, SceneName, error)) {
        // Gone or changed since the list was read: said, and the list read again.
        engine::Log("My levels: " + listed->name + " not opened in the editor: " + error);
        ShowNotice(GetEngine(), LocalizedText::Compose(EditorOpenFailedTerm, ""));
        // From here on listed points at nothing, as the list is rebuilt; the log line that needs
        // its name has to come first.
        ReadLevels();
        ShowPage();
    }
}

void MyLevelsController::NewLevel() {
    ButtonSound();
    // The level in the making, as the main menu's Create opens it: a level
    // begun here and left unsaved is still there.
    EditorSession::OpenCreate(GetEngine(), SceneName);
}

void MyLevelsController::AskDelete(const std::string& slot) {
    ButtonSound();
    const Listed* listed = AtSlot(slot);
    if (listed == nullptr) {
        return;
    }
    // The name is kept rather than the slot or a pointer, so the answer still means the same level
    // if the list or page changes before it comes.
    deleting_ = listed->name;
    SetTerm(Find("DeleteBody"), "My Level Delete Body", Caption(listed->number));
    MenuController::Show(Find("DeleteDialog"));
}

void MyLevelsController::DeleteCancel() {
    ButtonSound();
    // With no name left, a later DeleteOk has nothing to delete.
    deleting_.clear();
    MenuController::Hide(Find("DeleteDialog"));
}

void MyLevelsController::DeleteOk() {
    ButtonSound();
    MenuController::Hide(Find("DeleteDialog"));
    std::string error;
    // Without a pending question only the list is refreshed.
    if (!deleting_.empty()) {
        if (MyLevels::In(GetEngine().DataFolder()).Delete(deleting_, error)) {
            // A later level may take its name: its unsaved changes go too.
            EditorSession::Forget(GetEngine(), deleting_);
        } else {
            engine::Log("My levels: " + deleting_ + " not deleted: " + error);
            ShowNotice(GetEngine(), LocalizedText::Compose("My Level Delete Failed", ""));
        }
    }
    // Cleared only now, because Forget and the log line above still need the name.
    deleting_.clear();
    // What the folder holds now, whatever happened.
    ReadLevels();
    ShowPage();
}

// ---- Share ------------------------------------------------------------------------

void MyLevelsController::Share(const std::string& slot) {
    ButtonSound();
    const Listed* listed = AtSlot(slot);
    if (listed == nullptr) {
        return;
    }
    std::string code;
    // Encoding comes before the dialog is touched, so a level without a code brings up a notice
    // and no half-filled panel.
    try {
        code = EncodeLevelCode(listed->level);
    } catch (const std::exception& e) {
        // A hand-made file can hold what no code carries.
        engine::Log("My levels: " + listed->name + " has no code: " + e.what());
        ShowNotice(GetEngine(), LocalizedText::Compose("My Level No Code", ""));
        return;
    }
    // With no sharer the address is empty too, so the panel still opens with the code to read;
    // ShareAfterPicture then reports that nothing was sent.
    clients::ShareSheet* sheet = clients::Clients::Installed().share;
    const std::string page = sheet != nullptr ? sheet->PageAddress() : std::string();
    // A game with an address of its own (the browser's) sends a link that
    // opens the level; elsewhere the code itself travels.
    const std::string link = page.empty() ? std::string() : page + "?play=" + code;
    SetWords(Find("ShareCaption"), Caption(listed->number));
    // The code to read out; the link, long, travels only in what is sent.
    SetText(Find("ShareCode"), code);
    // Removes the answer to an earlier share, which would otherwise stand under this level.
    SetText(Find("ShareNote"), "");
    DrawThumbnail(Find("ShareThumb"), listed->level);
    MenuController::Show(Find("ShareDialog"));
    // The picture shows the panel as this frame draws it: the level and its
    // code, before any notice comes over it.
    GetEngine().SaveScreenshot(SharePicture);
    // The coroutine takes its strings by value: it goes on after this call has returned and its
    // locals are gone.
    StartSequence(
        ShareAfterPicture(code, link, (GetEngine().DataFolder() / SharePicture).string()));
}

// Waits a frame so that the panel is drawn and its picture taken before the sharer gets the path.
// The sharer is looked up again after the wait, not carried over it.
engine::Task MyLevelsController::ShareAfterPicture(std::string code, std::string link,
                                                   std::string picture) {
    co_await engine::NextFrame();
    clients::ShareSheet* sheet = clients::Clients::Installed().share;
    if (sheet == nullptr) {
        ShowShareNote(false);
        co_return;
    }
    // Set before the sharer is called, since ShowShareNote reads it to choose its words even if
    // the answer comes at once.
    linkShared_ = !link.empty();
    // The callback holds only a weak reference: when the screen is destroyed alive_ goes with it,
    // lock() gives null and `this` is not touched.
    const std::weak_ptr<int> alive = alive_;
    sheet->StartChooser(NativeShare::BuildIntent(link.empty() ? code : link, picture), "",
                        [this, alive](bool opened) {
                            if (alive.lock()) {
                                ShowShareNote(opened);
                            }
                        });
}

void MyLevelsController::ShowShareNote(bool opened) {
    // A failed share comes first, whatever was to be sent; only an opened one tells a link from a
    // bare code.
    const char* term = !opened ? NotSentTerm : linkShared_ ? LinkSentTerm : CopiedTerm;
    const std::string message = LocalizedText::Compose(term, "");
    // Said on the panel, in the player's language, in place of the sharer's
    // own notice: once.
    SetWords(Find("ShareNote"), message);
    HideNotice(GetEngine());
}

void MyLevelsController::ShareClose() {
    ButtonSound();
    MenuController::Hide(Find("ShareDialog"));
}

// ---- A friend's code -----------------------------------------------------------------

std::string MyLevelsController::CodeOf(const std::string& typed) {
    const size_t at = typed.find("play=");
    // No "play=" means a bare code, passed on whole.
    if (at == std::string::npos) {
        return typed;
    }
    const size_t from = at + 5;
    const size_t to = typed.find_first_of("&# ", from);
    return typed.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

void MyLevelsController::EnterCode() {
    ButtonSound();
    typed_.clear();
    SetText(Find("CodeProblem"), "");
    ShowTyped();
    MenuController::Show(Find("CodeDialog"));
    // Makes this object the owner of the text input, which turns Update from watching the back key
    // to reading edits.
    GetEngine().StartTextInput(Object());
}

void MyLevelsController::CodeCancel() {
    ButtonSound();
    GetEngine().StopTextInput(Object());
    MenuController::Hide(Find("CodeDialog"));
}

void MyLevelsController::CodeOk() {
    ButtonSound();
    // Reads what CodeOf takes from the field; typed_ itself is not altered.
    LevelCodeResult read = DecodeLevelCode(CodeOf(typed_));
    if (!read.level) {
        // Said in the player's words; the field keeps what was typed, to mend.
        SetTerm(Find("CodeProblem"), std::string(LevelCodeTerm(read.problem)));
        engine::Log("My levels: code refused: " + LevelCodeMessage(read.problem) + " (" +
                    read.detail + ")");
        // The dialog stays open and the text input stays on, so the player can go on typing.
        return;
    }
    // Given up only once the code has been read, and before the scene changes.
    GetEngine().StopTextInput(Object());
    SharedLevel::Set(std::move(*read.level), SharedLevel::Origin::Friend,
                     {SceneName, "", "", TitleTerm});
    LoadScene("Play");
}

void MyLevelsController::ShowTyped() {
    // The caret at the end, as the name field has it.
    SetText(Find("CodeField"), typed_ + "|");
}

void MyLevelsController::Update(float) {
    engine::Engine& eng = GetEngine();
    // Without the text input no code is being typed, so only the back key matters here; with it,
    // the edits below drive the code dialog.
    if (!eng.OwnsTextInput(Object())) {
        // The back key closes an open dialog before it leaves the screen.
        if (eng.BackKeyDown()) {
            for (const char* dialog : {"DeleteDialog", "ShareDialog"}) {
                const engine::UIGroup* group = Find(dialog).GetGroup();
                // A dialog counts as open while its group takes input.
                if (group != nullptr && group->input) {
                    // Marks the key as used, so that the same press does not also leave the
                    // screen.
                    eng.ConsumeBackKey();
                    // The first letter tells the two dialogs apart, so a third one in the list
                    // needs another test. One press closes one dialog.
                    dialog[0] == 'D' ? DeleteCancel() : ShareClose();
                    break;
                }
            }
        }
        return;
    }
    using Kind = engine::Engine::TextEdit::Kind;
    bool changed = false;
    for (const engine::Engine::TextEdit& edit : eng.TextEdits()) {
        switch (edit.kind) {
            case Kind::Insert: {
                // The min keeps the unsigned subtraction from wrapping when the field is full.
                // With 1398 bytes typed, 2 are left, and a longer insert is cut to fit, not
                // refused.
                const size_t room = CodeFieldBytes - std::min(CodeFieldBytes, typed_.size());
                typed_ += edit.text.substr(0, engine::Utf8Prefix(edit.text, room));
                changed = true;
                break;
            }
            case Kind::Erase:
                // Removes one whole UTF-8 character. Continuation bytes have the form 10xxxxxx, so
                // the loop goes on until it has taken a byte that is not one: for C3 A9, A9 is a
                // continuation and C3 ends it. An empty field ends it at once.
                while (!typed_.empty()) {
                    const auto last = static_cast<unsigned char>(typed_.back());
                    typed_.pop_back();
                    if ((last & 0xC0) != 0x80) {
                        break;
                    }
                }
                changed = true;
                break;
            case Kind::Submit:
                // Inserts earlier in this batch are already in typed_. Edits after a submit or
                // cancel are dropped, as the dialog's work may be over.
                CodeOk();
                return;
            case Kind::Cancel:
                CodeCancel();
                return;
        }
    }
    // Once the text is edited, the problem shown for the old text no longer applies.
    if (changed) {
        SetText(Find("CodeProblem"), "");
        ShowTyped();
    }
}

}  // namespace vemo
