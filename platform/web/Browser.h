// What the web build asks of the page it runs in (library_vemo.js), and what
// the page tells the game (the vemo_web_on_* functions, defined by WebMain).
// All of it runs on the page's one thread, between frames.
#pragma once

extern "C" {

// Starts writing the data folder to the browser's IndexedDB. A call made
// while a write is under way is folded into one more write after it, so the
// last state always lands. Each write calls vemo_web_on_persisted or
// vemo_web_on_persist_failed.
void vemo_web_persist();
// Calls vemo_web_flush once the current task is over (once for any number
// of calls before then).
void vemo_web_flush_soon();
// 1 while the browser believes it is online.
int vemo_web_online();
// Opens an address in a new tab; 0 when the browser would not.
int vemo_web_open_url(const char* url);
// Asks the browser to keep the screen on (1) or lets it sleep (0), where it can.
void vemo_web_keep_awake(int awake);
// Fetches a file of the site (a URL relative to the page) into the virtual
// file system at `path`, once; vemo_web_on_file_arrived says how it went.
void vemo_web_fetch_file(const char* url, const char* path);
// Suspends (1) or resumes (0) the page's audio output, which SDL opened.
void vemo_web_audio_sleep(int asleep);
// Visibility, page hide and the back button start calling the vemo_web_on_*
// functions below.
void vemo_web_install_page_hooks();
// A frame is on the screen (the page hides its loading text at the first).
void vemo_web_frame_drawn(const char* scene);
// The game has ended: the page says so and offers to start again, and lets
// another tab play once the last write to IndexedDB is done.
void vemo_web_closed();
// Shares text and, when `image` is not null, that PNG of the file system:
// the browser's share sheet where there is one, else the clipboard and a
// download; vemo_web_on_shared(id, how) says which, with one of these.
void vemo_web_share(int id, const char* title, const char* text, const char* image);
enum {
    kShareFailed = 0,
    kSharedThroughSheet = 1,
    kSheetClosed = 2,
    kCopied = 3,
    kCopiedAndSaved = 4,
    kSaved = 5,
};
// The saved game as a file, the browser's form of the cloud's saved-game
// screen: a small dialog over the game offers to download `progress` (the
// cloud text of the player's progress) or to load such a file, which comes
// back through vemo_web_on_progress_file; vemo_web_on_save_dialog_closed ends it.
void vemo_web_save_dialog(const char* progress);
// The page's query string ("?pack=joy&level=3") as command-line arguments,
// one per line ("--pack\njoy\n--level\n3"); malloc'ed, the caller frees it.
char* vemo_web_arguments();
// The page's address without its query or fragment ("https://host/vemo/"),
// the start of a link to a shared level; malloc'ed, the caller frees it.
char* vemo_web_page_address();

// Called by the page.
void vemo_web_on_page_hidden();
void vemo_web_on_page_shown();
void vemo_web_on_back();
// Another tab of the game takes over: the game loses focus, writes what it
// has and ends; the page hands the player over once it is written.
void vemo_web_step_aside();
void vemo_web_flush();
void vemo_web_on_file_arrived(const char* path, int ok);
void vemo_web_on_persisted();
void vemo_web_on_persist_failed(const char* why);
void vemo_web_on_shared(int id, int how);
void vemo_web_on_progress_file(const char* text);
void vemo_web_on_save_dialog_closed();
}
