#include <string>

#include "cli/cli.h"
#include "library/tree_file.h"

namespace moban::cli {

// tree A1FILE A2FILE: the model both tree files load into, one item per line:
// index TAB level TAB parent index TAB text TAB path.
int CmdTree(const Args& args) {
    if (args.size() != 2) return Usage("usage: tree A1FILE A2FILE");
    std::string a1;
    std::string a2;
    if (!ReadArgFile(args[0], a1)) return Usage("cannot read " + args[0]);
    if (!ReadArgFile(args[1], a2)) return Usage("cannot read " + args[1]);
    const LibraryTree tree = LoadTreeBytes(a1, a2);
    std::string out;
    for (int i = 0; i < tree.Count(); ++i) {
        out += std::to_string(i) + '\t' + std::to_string(tree.Level(i)) + '\t' + std::to_string(tree.Parent(i)) + '\t' +
               tree.Text(i) + '\t' + tree.Path(i) + '\n';
    }
    WriteOut(out);
    return 0;
}

} // namespace moban::cli
