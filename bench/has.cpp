// The has field on client faces: Return -> the list narrowed and drawn, at
// 2,800 faces or more (the machine's own faces, appended as often as it
// takes, after the machine's X font names), against a floor that tests
// each face's charset for the character and nothing else, in the same run.
//
//   Return -> settled: the field's text applied (every font judged, the
//     buttons shown and hidden, the field lists counted), and the main loop
//     run until nothing is left once the server has executed every request;
//   floor: FcCharSetHasChar over the faces' charsets.
#include "benchapp.h"
#include "benchutil.h"
#include "harness.h"

#include "fonts/clientfont.h"
#include "windows/clientlist.h"
#include "windows/fontlist.h"

#include <X11/IntrinsicP.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

int runs = 11;
enum { facesWanted = 2800 };

struct Question {
    const char *text, *label;
    int32_t codePoint;
};
const Question questions[] = {
    {"U+20B9", "U+20B9 (indian rupee sign)", 0x20b9},
    {"A", "A", 0x41},
    {"U+6F22", "U+6F22 (a CJK ideograph)", 0x6f22},
};

// The faces in the list and the figures of each question, in a child of its own.
std::string measure()
{
    bench::App app = bench::startKestrin({"-xrm", "*clientFonts: True"});
    Widget rowColumn = XtNameToWidget(app.toplevel, "*row_column");
    while (clientFontsAwaited(rowColumn) || fontListFilling(rowColumn))
        XtAppProcessEvent(app.context, XtIMAll);
    std::string problem;
    std::shared_ptr<const ClientFontListing> faces = listClientFonts(":", &problem);
    if (!faces || faces->size() == 0)
        return "no faces";
    size_t inList = faces->size();
    while (inList < facesWanted) {
        appendFontListing(rowColumn, std::shared_ptr<const FontListing>(faces, faces.get()));
        inList += faces->size();
    }
    while (fontListFilling(rowColumn))
        XtAppProcessEvent(app.context, XtIMAll);
    bench::settleIdle(app);
    Widget has = XtNameToWidget(app.toplevel, "*filter_bar.has");
    if (!has)
        return "no has field";

    std::string out = std::to_string(inList) + " " + std::to_string(fontButtonsInList(rowColumn));
    for (const Question &q : questions) {
        XmTextFieldSetString(has, const_cast<char *>(q.text));
        double start = bench::nowMs();
        XtCallCallbacks(has, XmNactivateCallback, nullptr);
        bench::settleIdle(app);
        double applied = bench::nowMs() - start;
        int shown = bench::countShown(rowColumn);

        start = bench::nowMs();
        int have = 0;
        for (size_t copy = 0; copy < inList / faces->size(); copy++)
            for (size_t i = 0; i < faces->size(); i++)
                have += FcCharSetHasChar(faces->face(i).charset, FcChar32(q.codePoint)) ? 1 : 0;
        double floor = bench::nowMs() - start;
        out += " " + std::to_string(applied) + " " + std::to_string(floor) + " " +
               std::to_string(shown) + " " + std::to_string(have);

        XmTextFieldSetString(has, const_cast<char *>(""));
        bench::settleIdle(app);
    }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        runs = std::max(1, atoi(argv[1]));
    std::string resources = harness::makeHermeticEnvironment();
    std::filesystem::copy_file(KESTRIN_APPDEFAULTS_FILE, resources + "/app-defaults/Quillane");
    unsetenv("FONTCONFIG_FILE"); /* the machine's own faces */
    harness::XServer server(bench::systemFontPath);
    setenv("DISPLAY", server.display().c_str(), 1);
    std::string problem;
    auto listing = listClientFonts(":", &problem); /* fontconfig's cache built */
    printf("client faces of the machine: %zu\n", listing ? listing->size() : 0);

    const size_t count = std::size(questions);
    std::vector<std::vector<double>> applied(count), floors(count);
    std::vector<int> shown(count), have(count);
    long faces = 0, buttons = 0;
    for (int r = 0; r < runs; r++) {
        std::string result = bench::inChild("has-bench", "the has field", measure);
        const char *p = result.c_str();
        char *end = nullptr;
        faces = strtol(p, &end, 10);
        buttons = strtol(end, &end, 10);
        for (size_t q = 0; q < count; q++) {
            applied[q].push_back(strtod(end, &end));
            floors[q].push_back(strtod(end, &end));
            shown[q] = int(strtol(end, &end, 10));
            have[q] = int(strtol(end, &end, 10));
        }
    }
    printf("the list: %ld buttons, %ld of them client faces\n", buttons, faces);
    for (size_t q = 0; q < count; q++)
        printf("has %s: Return -> settled %.1f ms (%d shown, %d faces have it); floor "
               "(FcCharSetHasChar over the faces) %.3f ms; %d runs\n",
               questions[q].label, bench::median(applied[q]), shown[q], have[q],
               bench::median(floors[q]), runs);
    return 0;
}
