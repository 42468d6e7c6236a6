#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.h"
#include "platform/platform.h"
#include "output/channel.h"
#include "scan/branches.h"
#include "scan/classes.h"
#include "xref/table.h"
#include "xref/xref.h"

namespace tarvelon::xref {

// The table lives to the end of the run and is never taken apart: the system
// takes its memory back at once, where freeing it record by record would
// take a while.
SymbolTable& symbol_table = *new SymbolTable;

namespace {

// Longer identifiers are recorded by their first characters only.
constexpr std::size_t kNameLimit = 40;

constexpr std::string_view kKeywordList =
    "if,defined,static,char,endif,long,undef,case,default,double,float,short,typedef,void,"
    "auto,cdecl,const,define,do,elif,enum,for,ifdef,include,register,sizeof,struct,union,"
    "line,volatile,break,continue,else,extern,goto,ifndef,int,return,switch,unsigned,while,";

// The keywords that C99, C11 and C23 added, and GCC's own words (with the
// plainer spellings it takes for them): none of them names a function or
// belongs in the index.
constexpr std::string_view kNewerKeywords =
    "inline,restrict,_Bool,_Complex,_Imaginary,"
    "_Alignas,_Alignof,_Atomic,_Generic,_Noreturn,_Static_assert,_Thread_local,"
    "alignas,alignof,bool,constexpr,false,nullptr,static_assert,thread_local,true,typeof,"
    "typeof_unqual,_BitInt,_Decimal32,_Decimal64,_Decimal128,"
    "__attribute__,__attribute,__typeof__,__typeof,__asm__,__asm,asm,__extension__,"
    "__inline__,__inline,__restrict__,__restrict,__volatile__,__volatile,__alignof__,";

// The keywords whose parenthesised list is no code but an attribute, an
// assembler name or a type: `__attribute__((format(printf, 1, 2)))` calls
// nothing, and `_Alignas(8) char b[8];` begins no function body at `char`.
// The names in the list are recorded, but define and call nothing, and the
// text after the list goes on as if it were not there.
constexpr std::string_view kListWords[] = {
    "__attribute__", "__attribute", "__asm__", "__asm", "asm", "_Alignas", "alignas", "_Atomic",
    "typeof", "typeof_unqual", "__typeof__", "__typeof", "_BitInt"};

// Of those, the ones that follow a declarator's parameter list:
// `int f(void) __attribute__((noreturn));` declares f and begins no
// old-style body.
constexpr std::string_view kDeclaratorWords[] = {"__attribute__", "__attribute", "__asm__", "__asm", "asm"};

constexpr const char* kNoMemory = "Out of memory.";
constexpr const char* kNoMemoryToGrow = "Out of memory. ";

enum class ScanState { Idle, InName, InLongName, InNumber, AfterName };

// The reference entry last written outside function bodies and outside
// parentheses: a function body that starts now marks it as the definition.
// Held by position, since the record it lies in keeps growing.
struct EntryPlace {
    SymbolNode* node = nullptr;
    std::size_t index = 0;
};

// FNV-1a: cheap enough to carry along while a name is read, so that the
// search need not go over the name again.
constexpr std::uint32_t kHashStart = 2166136261u;

std::uint32_t hash_step(std::uint32_t hash, int c) {
    return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
}

std::uint32_t hash_name(std::string_view name) {
    std::uint32_t hash = kHashStart;
    for (char c : name) hash = hash_step(hash, c);
    return hash;
}

// The identifier being read. It never holds more than the limit: the rest of
// a longer one is not recorded.
struct NameBuffer {
    std::array<char, kNameLimit> chars{};
    std::size_t length = 0;
    std::uint32_t hash = kHashStart;

    std::string_view view() const { return {chars.data(), length}; }
    void start(int c) {
        chars[0] = static_cast<char>(c);
        length = 1;
        hash = hash_step(kHashStart, c);
    }
    // True when the name has reached the limit.
    bool add(int c) {
        chars[length++] = static_cast<char>(c);
        hash = hash_step(hash, c);
        return length >= kNameLimit;
    }
};

struct ScannerState {
    bool started = false;     // the keywords are in: the index or the tree was asked for
    ScanState state = ScanState::Idle;
    NameBuffer name;
    int line = 1;
    int brace_depth = 0;
    int paren_depth = 0;
    bool in_preprocessor_line = false;
    // The line lies in a shadowed preprocessor branch: its characters
    // take no part in the nesting, and the previous non-blank character
    // from before it comes back after it.
    bool shadowed = false;
    int previous_before_shadow = ' ';
    bool body_started_on_line = false;
    bool body_open = false;
    int function_counter = 0;
    int current_function = 0;
    int module = 0;           // the number of the file being read
    // The function that a body which starts now belongs to.
    SymbolNode* candidate = nullptr;
    std::vector<SymbolNode*> callees;
    EntryPlace last_top_level;
    int previous_nonblank = ' ';
    SymbolNode* last_recorded = nullptr;
    SymbolNode* include_node = nullptr;
    // The previous non-blank character before the name being read.
    int before_name = ' ';
    // A list word was read and its list is awaited, or is open with this
    // many parentheses, or has just closed; the previous non-blank
    // character before the word comes back after it.
    bool list_awaited = false;
    int list_parens = 0;
    bool list_closed = false;
    int before_list = ' ';
    // A ')' was followed by a name, which begins an old-style body unless
    // it is a declarator word: decided when the name is complete.
    bool body_pending = false;
    int allocations_until_failure = 0;
};

ScannerState scanner;

// Counts down to a failing allocation when a test has asked for one.
void allocation_point() {
    if (scanner.allocations_until_failure == 0) return;
    scanner.allocations_until_failure -= 1;
    if (scanner.allocations_until_failure == 0) throw std::bad_alloc();
}

// The high bits of the hash take part in the place as well.
std::size_t first_slot(std::uint32_t hash, std::size_t mask) { return (hash ^ (hash >> 15)) & mask; }

SymbolNode& numbered_node(std::uint32_t number) {
    std::size_t index = number - 1;
    return symbol_table.nodes.blocks[index >> NodeStore::kBlockBits][index & (NodeStore::kBlockSize - 1)];
}

std::uint64_t eight_bytes(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Names are short: comparing them here, eight bytes at a time (the last
// eight may overlap the ones before), costs less than a call.
bool same_name(std::string_view a, std::string_view b) {
    std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        if (eight_bytes(a.data() + i) != eight_bytes(b.data() + i)) return false;
    }
    return eight_bytes(a.data() + n - 8) == eight_bytes(b.data() + n - 8);
}

// The slot that holds the name, or the empty one where it belongs. The table
// is never full, so the search ends.
NameSlot& search_slot(std::string_view name, std::uint32_t hash) {
    std::vector<NameSlot>& slots = symbol_table.slots;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = first_slot(hash, mask);; i = (i + 1) & mask) {
        NameSlot& slot = slots[i];
        if (slot.node == 0) return slot;
        if (slot.hash == hash && same_name(numbered_node(slot.node).name, name)) return slot;
    }
}

void grow_slots() {
    std::size_t size = symbol_table.slots.empty() ? 1024 : symbol_table.slots.size() * 2;
    std::vector<NameSlot> old(size);
    old.swap(symbol_table.slots);
    std::size_t mask = size - 1;
    for (const NameSlot& slot : old) {
        if (slot.node == 0) continue;
        std::size_t i = first_slot(slot.hash, mask);
        while (symbol_table.slots[i].node != 0) i = (i + 1) & mask;
        symbol_table.slots[i] = slot;
    }
}

SymbolNode& new_node(std::string_view name) {
    NodeStore& store = symbol_table.nodes;
    if (store.blocks.empty() || store.blocks.back().size() == NodeStore::kBlockSize) {
        store.blocks.emplace_back().reserve(NodeStore::kBlockSize);
    }
    SymbolNode& node = store.blocks.back().emplace_back();
    node.name = name;
    store.count += 1;
    return node;
}

[[gnu::noinline]] SymbolNode& find_or_add_symbol_slowly(std::string_view name, std::uint32_t hash) {
    try {
        allocation_point();
        if (symbol_table.slots.empty()) grow_slots();
        NameSlot* slot = &search_slot(name, hash);
        if (slot->node != 0) return numbered_node(slot->node);
        if ((symbol_table.nodes.count + 1) * 2 > symbol_table.slots.size()) {
            grow_slots();
            slot = &search_slot(name, hash);
        }
        SymbolNode& node = new_node(name);
        *slot = {hash, static_cast<std::uint32_t>(symbol_table.nodes.count)};
        return node;
    } catch (const std::bad_alloc&) {
        out_of_memory(kNoMemory);
    }
}

// Most names are there already; only a new one can need memory.
SymbolNode& find_or_add_symbol(std::string_view name, std::uint32_t hash) {
    if (scanner.allocations_until_failure == 0 && !symbol_table.slots.empty()) {
        const NameSlot& slot = search_slot(name, hash);
        if (slot.node != 0) return numbered_node(slot.node);
    }
    return find_or_add_symbol_slowly(name, hash);
}

SymbolNode& find_or_add_symbol(std::string_view name) { return find_or_add_symbol(name, hash_name(name)); }

[[gnu::noinline]] void add_entry_growing(UsageRecord& record, const UsageEntry& entry) {
    try {
        allocation_point();
        record.entries.push_back(entry);
    } catch (const std::bad_alloc&) {
        out_of_memory(kNoMemoryToGrow);
    }
}

// An entry that fits in the room the record has needs no allocation.
void add_entry(UsageRecord& record, const UsageEntry& entry) {
    std::vector<UsageEntry>& entries = record.entries;
    if (entries.size() == entries.capacity() || scanner.allocations_until_failure != 0) {
        add_entry_growing(record, entry);
        return;
    }
    entries.push_back(entry);
}

// Most names come back a few times: room for the first entries saves the
// record growing at each of them.
constexpr std::size_t kFirstEntries = 4;

UsageRecord& new_record(SymbolNode& node, int kind, int module) {
    try {
        allocation_point();
        UsageRecord& record = node.own_record;
        record.kind = kind;
        record.last_module = module;
        record.entries.reserve(kFirstEntries);
        node.usage = &record;
        return record;
    } catch (const std::bad_alloc&) {
        out_of_memory(kNoMemory);
    }
}

void add_callee(SymbolNode& node) {
    try {
        allocation_point();
        scanner.callees.push_back(&node);
    } catch (const std::bad_alloc&) {
        out_of_memory(kNoMemoryToGrow);
    }
}

// Words of a list end at each of the separators; the list ends at the first
// empty word.
void enter_words(std::string_view list, std::string_view separators) {
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find_first_of(separators, pos);
        if (end == std::string_view::npos) end = list.size();
        if (end == pos) return;
        find_or_add_symbol(list.substr(pos, end - pos)).usage = &symbol_table.keyword_marker;
        pos = end + 1;
    }
}

void enter_keywords_and_exclusions() {
    enter_words(kKeywordList, ",");
    enter_words(kNewerKeywords, ",");
    scanner.include_node = &find_or_add_symbol("include");
    for (std::string_view word : kListWords) find_or_add_symbol(word).usage = &symbol_table.list_word_marker;
    enter_words(options::settings.exclusion_list, " ,\n");
    symbol_table.main_node = nullptr;
    scanner.last_top_level = {};
    scanner.current_function = 0;
    scanner.function_counter = 0;
    scanner.started = true;
}

bool is_name_char_in_name(int c) { return scan::is_alnum(c) || c == '_'; }

bool is_name_char(int c) {
    bool in_name = scanner.state == ScanState::InName || scanner.state == ScanState::InLongName;
    return in_name ? is_name_char_in_name(c) : scan::is_letter(c) || c == '_';
}

void close_function_body() {
    scanner.current_function = 0;
    scanner.body_open = false;
    if (scanner.candidate != nullptr) {
        scanner.candidate->callees = std::move(scanner.callees);
        scanner.callees.clear();
        scanner.candidate = nullptr;
    }
}

// The parentheses of a list are counted in preprocessor lines too: a macro
// often stands for an attribute.
void follow_list(int c) {
    if (c == '(') {
        scanner.list_parens += 1;
        scanner.list_awaited = false;
    } else if (c == ')' && scanner.list_parens > 0) {
        scanner.list_parens -= 1;
        scanner.list_closed = scanner.list_parens == 0;
    } else if (scanner.list_awaited && !scan::is_space(c)) {
        scanner.list_awaited = false;
    }
}

bool in_list() { return scanner.list_parens > 0 || scanner.list_closed; }

bool is_declarator_word(std::string_view name) {
    for (std::string_view word : kDeclaratorWords) {
        if (name == word) return true;
    }
    return false;
}

void track_nesting(int c) {
    if (scanner.list_awaited || scanner.list_parens > 0) follow_list(c);
    if (scanner.in_preprocessor_line || scanner.shadowed) return;
    switch (c) {
        case '{':
            scanner.brace_depth += 1;
            break;
        case '}':
            if (scanner.brace_depth > 0) {
                scanner.brace_depth -= 1;
                if (scanner.brace_depth == 0) {
                    scanner.paren_depth = 0;
                    close_function_body();
                }
            }
            break;
        case '(':
            scanner.paren_depth += 1;
            break;
        case ')':
            if (scanner.paren_depth > 0) scanner.paren_depth -= 1;
            break;
        default:
            break;
    }
}

UsageRecord& usage_for_reference(SymbolNode& node, bool before_paren, bool& other_body) {
    int module = scanner.module;
    if (node.usage == nullptr) {
        UsageRecord& record = new_record(node, before_paren ? kUncalledFunction : kOtherName, module);
        add_entry(record, {module, true, false, false});
        if (node.name == "main" && symbol_table.main_node == nullptr) symbol_table.main_node = &node;
        other_body = false;
        return record;
    }
    UsageRecord& record = *node.usage;
    other_body = record.last_function != scanner.current_function;
    if (module != record.last_module) {
        record.last_module = module;
        add_entry(record, {module, true, false, false});
    }
    return record;
}

// `list_next`: the character after the name may open a list.
void record_reference(bool before_paren, bool list_next) {
    SymbolNode& node = find_or_add_symbol(scanner.name.view(), scanner.name.hash);
    scanner.last_recorded = &node;
    if (node.usage == &symbol_table.list_word_marker) {
        if (list_next && scanner.list_parens == 0) {
            scanner.list_awaited = true;
            scanner.before_list = scanner.before_name;
        }
        return;
    }
    if (scanner.list_parens == 0) scanner.list_awaited = false;
    if (is_keyword(node)) return;
    // The names of a list, and of a shadowed branch, are recorded where they
    // stand, but define and call nothing.
    bool listed = in_list();
    bool structural = !listed && !scanner.shadowed;
    bool other_body = false;
    UsageRecord& record = usage_for_reference(node, before_paren && !listed, other_body);
    add_entry(record, {scanner.line, false, false, other_body});
    if (structural && scanner.current_function == 0 && scanner.paren_depth == 0) {
        scanner.last_top_level = {&node, record.entries.size() - 1};
    }
    bool function_kind = record.kind >= kUncalledFunction && record.kind <= kCalledOften;
    if (structural && function_kind &&
        (record.last_function != scanner.current_function || scanner.current_function == 0)) {
        if (scanner.current_function == 0) {
            scanner.candidate = &node;
        } else {
            if (record.kind != kCalledOften) record.kind += 1;
            add_callee(node);
        }
    }
    record.last_function = scanner.current_function;
}

void start_name(int c) {
    scanner.state = ScanState::InName;
    scanner.name.start(c);
    scanner.before_name = scanner.previous_nonblank;
}

void handle_idle(int c) {
    if (scan::is_digit(c)) {
        scanner.state = ScanState::InNumber;
    } else if (is_name_char(c)) {
        start_name(c);
    } else {
        track_nesting(c);
    }
}

void start_body();

// The character after an identifier (and the blanks after it) decides
// whether the identifier names a function.
void handle_after_name(int c) {
    if (scan::is_space(c) && !scanner.in_preprocessor_line) return;
    if (scanner.body_pending) {
        scanner.body_pending = false;
        if (!is_declarator_word(scanner.name.view())) start_body();
    }
    bool include_name = scanner.in_preprocessor_line && scanner.include_node != nullptr &&
                        scanner.last_recorded == scanner.include_node;
    // In a preprocessor line a blank decides, and a list may still follow.
    bool list_next = c == '(' || (scanner.in_preprocessor_line && (c == ' ' || c == '\t'));
    if (!include_name) record_reference(c == '(', list_next);
    scanner.name.length = 0;
    scanner.state = ScanState::Idle;
    handle_idle(c);
}

void cut_identifiers(int c) {
    switch (scanner.state) {
        case ScanState::InName:
            if (is_name_char(c)) {
                if (scanner.name.add(c)) scanner.state = ScanState::InLongName;
            } else {
                scanner.state = ScanState::AfterName;
                handle_after_name(c);
            }
            break;
        case ScanState::InLongName:
            if (!is_name_char(c)) {
                scanner.state = ScanState::AfterName;
                handle_after_name(c);
            }
            break;
        case ScanState::InNumber:
            if (!scan::is_alnum(c)) {
                scanner.state = ScanState::Idle;
                track_nesting(c);
            }
            break;
        case ScanState::Idle:
            handle_idle(c);
            break;
        case ScanState::AfterName:
            handle_after_name(c);
            break;
    }
}

void mark_definition(const EntryPlace& place) {
    if (place.node == nullptr || place.node->usage == nullptr) return;
    std::vector<UsageEntry>& entries = place.node->usage->entries;
    if (place.index < entries.size()) entries[place.index].definition = true;
}

// After a ')' at the outermost level, the next character that is not white
// space tells a declaration from a function body. In an old-style
// definition the parameter declarations thus belong to the body, and a
// function-like macro's body is the rest of its line.
void detect_body(int c) {
    if (scanner.shadowed || in_list()) return;
    int depth_wanted = c == '{' ? 1 : 0;
    if (scanner.paren_depth != 0 || scanner.brace_depth != depth_wanted) return;
    if (scanner.previous_nonblank != ')' || scan::is_space(c)) return;
    if ((c == ';' || c == ',') && !scanner.in_preprocessor_line) {
        if (scanner.candidate != nullptr && !scanner.body_open) scanner.candidate = nullptr;
        return;
    }
    if (scanner.body_started_on_line) return;
    // A name decides when it is complete: a declarator word begins no body.
    if (scanner.state == ScanState::InName) {
        scanner.body_pending = true;
        return;
    }
    start_body();
}

void start_body() {
    scanner.function_counter += 1;
    scanner.current_function = scanner.function_counter;
    if (scanner.in_preprocessor_line) scanner.body_started_on_line = true;
    mark_definition(scanner.last_top_level);
    scanner.body_open = true;
    const EntryPlace& place = scanner.last_top_level;
    if (place.node != nullptr && place.node->usage != nullptr && place.index < place.node->usage->entries.size()) {
        output::tell_function_defined(place.node->name, scanner.module, place.node->usage->entries[place.index].number);
    }
}

void end_preprocessor_line() {
    scanner.in_preprocessor_line = false;
    scanner.list_awaited = false;
    scanner.last_recorded = nullptr;
    scanner.body_started_on_line = false;
    if (scanner.brace_depth != 0) return;
    if (!scanner.callees.empty()) {
        close_function_body();
    } else {
        scanner.current_function = 0;
        scanner.candidate = nullptr;
    }
}

// Returns the character as the previous-character test sees it.
int follow_preprocessor_lines(int c) {
    if (c == '\n' && scanner.in_preprocessor_line && scanner.previous_nonblank != '\\') {
        end_preprocessor_line();
        return '#';
    }
    if (c == '#') scanner.in_preprocessor_line = true;
    return c;
}

}  // namespace

int compare_names(std::string_view a, std::string_view b) {
    bool a_underscore = !a.empty() && a[0] == '_';
    bool b_underscore = !b.empty() && b[0] == '_';
    if (a_underscore) a.remove_prefix(1);
    if (b_underscore) b.remove_prefix(1);
    int case_difference = 0;
    std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        int fx = scan::to_upper(x);
        int fy = scan::to_upper(y);
        if (fx != fy) return fx - fy;
        if (case_difference == 0) case_difference = x - y;
    }
    return case_difference - (a_underscore ? 1 : 0) + (b_underscore ? 1 : 0);
}

SymbolNode* find_symbol(std::string_view name) {
    if (symbol_table.slots.empty()) return nullptr;
    NameSlot& slot = search_slot(name, hash_name(name));
    return slot.node == 0 ? nullptr : &numbered_node(slot.node);
}

namespace {

// The order of compare_names as one string of bytes compared from the left:
// the name without its leading '_' and with its letters folded, then that
// name as spelled, then whether it had the '_'.
void append_sort_key(std::string& keys, std::string_view name) {
    bool underscore = !name.empty() && name[0] == '_';
    if (underscore) name.remove_prefix(1);
    for (char c : name) keys += static_cast<char>(scan::to_upper(static_cast<unsigned char>(c)));
    keys += '\0';
    keys += name;
    keys += underscore ? '\0' : '\1';
}

// A node with its key. The key's first sixteen bytes, as two numbers, settle
// most comparisons without going to the key itself: many names share their
// first eight letters.
struct SortItem {
    std::uint64_t head;
    std::uint64_t next;
    std::size_t offset;
    std::size_t length;
    SymbolNode* node;
};

// Eight bytes of the key from `from` on, the first one highest, and 0 for the
// bytes past its end, which sort first as the end of a key does.
std::uint64_t key_word(std::string_view key, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        unsigned char c = i < key.size() ? static_cast<unsigned char>(key[i]) : 0;
        word = (word << 8) | c;
    }
    return word;
}

std::vector<SortItem> sort_items(std::string& keys) {
    std::vector<SortItem> items;
    items.reserve(symbol_table.nodes.count);
    for (std::vector<SymbolNode>& block : symbol_table.nodes.blocks) {
        for (SymbolNode& node : block) {
            std::size_t offset = keys.size();
            append_sort_key(keys, node.name);
            std::size_t length = keys.size() - offset;
            std::string_view key = std::string_view(keys).substr(offset, length);
            items.push_back({key_word(key, 0), key_word(key, 8), offset, length, &node});
        }
    }
    return items;
}

}  // namespace

const std::vector<SymbolNode*>& nodes_in_name_order() {
    std::vector<SymbolNode*>& order = symbol_table.name_order;
    if (order.size() == symbol_table.nodes.count) return order;
    std::string keys;
    std::vector<SortItem> items = sort_items(keys);
    std::string_view all(keys);
    std::sort(items.begin(), items.end(), [all](const SortItem& a, const SortItem& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.next != b.next) return a.next < b.next;
        return all.substr(a.offset, a.length) < all.substr(b.offset, b.length);
    });
    order.clear();
    order.reserve(items.size());
    for (const SortItem& item : items) order.push_back(item.node);
    return order;
}

void out_of_memory(std::string_view message) {
    output::report_error(false, message);
    platform::end_run(platform::kExitOutputFailed);
}

void fail_allocations_from(int n) { scanner.allocations_until_failure = n; }

void set_module(int module) { scanner.module = module; }

void reset_symbol_scan(bool per_file) {
    // Leaving a shadowed branch, as set_scan_line leaves it.
    if (scanner.shadowed && scanner.state == ScanState::Idle) {
        scanner.previous_nonblank = scanner.previous_before_shadow;
    }
    scanner.shadowed = false;
    scanner.state = ScanState::Idle;
    scanner.name.length = 0;
    scanner.brace_depth = 0;
    scanner.paren_depth = 0;
    scanner.in_preprocessor_line = false;
    scanner.body_started_on_line = false;
    scanner.body_open = false;
    scanner.candidate = nullptr;
    scanner.callees.clear();
    scanner.list_awaited = false;
    scanner.list_parens = 0;
    scanner.list_closed = false;
    scanner.body_pending = false;
    if (per_file || symbol_table.nodes.count != 0) return;
    enter_keywords_and_exclusions();
}

namespace {

// Every rule, for any character in any state.
[[gnu::noinline]] void scan_with_every_rule(int c) {
    cut_identifiers(c);
    detect_body(c);
    int seen = follow_preprocessor_lines(c);
    if (!scan::is_space(seen)) scanner.previous_nonblank = seen;
    if (scanner.list_closed) {
        scanner.list_closed = false;
        scanner.previous_nonblank = scanner.before_list;
    }
}

// The characters that only become the previous non-blank character when
// nothing is being read: no nesting, no line end, no directive.
bool is_plain_mark(int c) {
    switch (c) {
        case '{':
        case '}':
        case '(':
        case ')':
        case '#':
        case '\n':
            return false;
        default:
            return !scan::is_space(c);
    }
}

// Between names, after anything but a ')' (where a body may begin), a
// character starts a name or a number or is a plain mark.
bool idle_char_quickly(int c) {
    if (c == ' ' || c == '\t') return true;
    if (scanner.previous_nonblank == ')') return false;
    if (scan::is_letter(c) || c == '_') {
        start_name(c);
    } else if (scan::is_digit(c)) {
        scanner.state = ScanState::InNumber;
    } else if (!is_plain_mark(c)) {
        return false;
    }
    scanner.previous_nonblank = c;
    return true;
}

// Most of program text is the letters of names and numbers and the blanks
// between them; for these the rules come down to very little. A character
// that goes on a name or a number follows one that cannot end a parameter
// list, is neither '#' nor a line end, and starts no body; a blank is seen by
// none of the rules except the one that ends the wait after a name.
[[gnu::always_inline]] inline bool scanned_quickly(int c) {
    switch (scanner.state) {
        case ScanState::InName:
            if (!is_name_char_in_name(c)) return false;
            if (scanner.name.add(c)) scanner.state = ScanState::InLongName;
            scanner.previous_nonblank = c;
            return true;
        case ScanState::InLongName:
            if (!is_name_char_in_name(c)) return false;
            scanner.previous_nonblank = c;
            return true;
        case ScanState::InNumber:
            if (!scan::is_alnum(c)) return false;
            scanner.previous_nonblank = c;
            return true;
        case ScanState::Idle:
            return idle_char_quickly(c);
        case ScanState::AfterName:
            return scan::is_space(c) && !scanner.in_preprocessor_line;
    }
    return false;
}

}  // namespace

void scan_identifier_char(int c) {
    // Without the index or the tree nobody reads the table.
    if (!scanner.started) return;
    if (!scanned_quickly(c)) scan_with_every_rule(c);
}

namespace {

int byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The letters and digits from `from` on that go on the name being read, all
// at once; returns where they end. What passes the limit is not kept.
std::size_t take_name_chars(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && is_name_char_in_name(byte_at(text, end))) ++end;
    if (end == from) return end;
    if (scanner.state == ScanState::InName) {
        std::size_t room = kNameLimit - scanner.name.length;
        std::size_t kept = end - from < room ? end - from : room;
        for (std::size_t i = from; i < from + kept; ++i) scanner.name.add(byte_at(text, i));
        if (scanner.name.length >= kNameLimit) scanner.state = ScanState::InLongName;
    }
    scanner.previous_nonblank = byte_at(text, end - 1);
    return end;
}

}  // namespace

void scan_identifier_text(std::string_view text) {
    if (!scanner.started) return;
    std::size_t i = 0;
    while (i < text.size()) {
        if (scanner.state == ScanState::InName || scanner.state == ScanState::InLongName) {
            i = take_name_chars(text, i);
            if (i == text.size()) break;
        }
        int c = byte_at(text, i++);
        if (!scanned_quickly(c)) scan_with_every_rule(c);
    }
}

bool symbol_scan_started() { return scanner.started; }

void set_scan_line(int line) {
    scanner.line = line;
    bool shadowed = scan::line_is_shadowed(line);
    if (shadowed == scanner.shadowed) return;
    if (shadowed) {
        scanner.previous_before_shadow = scanner.previous_nonblank;
    } else if (scanner.state == ScanState::Idle) {
        // A name or number that goes on keeps its own last character.
        scanner.previous_nonblank = scanner.previous_before_shadow;
    }
    scanner.shadowed = shadowed;
}

void reset_xref() {
    symbol_table.nodes = NodeStore{};
    symbol_table.slots.clear();
    symbol_table.name_order.clear();
    symbol_table.main_node = nullptr;
    scanner = ScannerState{};
}

bool function_of_body(std::string_view& name, int& module, int& line) {
    const EntryPlace& place = scanner.last_top_level;
    if (place.node == nullptr || place.node->usage == nullptr || is_keyword(*place.node)) return false;
    const std::vector<UsageEntry>& entries = place.node->usage->entries;
    if (place.index >= entries.size()) return false;
    name = place.node->name;
    module = scanner.module;
    line = entries[place.index].number;
    return true;
}

void tell_calls() {
    for (const SymbolNode* node : nodes_in_name_order()) {
        if (node->usage == nullptr || is_keyword(*node)) continue;
        for (const SymbolNode* callee : node->callees) output::tell_function_call(node->name, callee->name);
    }
}

}  // namespace tarvelon::xref
