#include "legacy/CVXCmdLineParser.h"
#include "tests/faults/Families.h"

#include <string>
#include <utility>

namespace {

using namespace vx;

const String LONG_TEXT(u'x', 300);

void check(std::int32_t result)
{
    throwIfFailed(result);
}

/// `work` on the value that `make` returns and `look` shows.
template <class Make, class Work, class Look>
Family row(const std::string& name, Make make, Work work, Look look, After after = After::OLD_STATE)
{
    return {name, [=](const Scratch&) { return on(make(), work, look); }, after};
}

/// The text that `make` returns.
template <class Make>
Family result(const char* name, Make make)
{
    return row(
        name, [] { return std::make_shared<std::string>(); }, [make](std::string& made) { made = make(); },
        [](const std::string& made) { return made; });
}

const String SOME_TEXT(u"  Some text of more than a few units, \u00E4 \U0001F600 and more  ");

/// `work` on a text that shares its units with another one.
template <class Text>
Family text(const char* name, void (*work)(Text&))
{
    const auto make = [] {
        const auto texts = std::make_shared<std::pair<Text, Text>>();
        texts->first = String(SOME_TEXT.getData());
        texts->second = texts->first.substring(0);
        return texts;
    };
    return row(
        name, make, [work](auto& both) { work(both.first); },
        [](const auto& both) { return both.first.toUtf8() + '|' + both.second.toUtf8(); });
}
constexpr auto* string = text<String>;
constexpr auto* str1 = text<Str1>;

/// A text in a buffer that no other text uses.
template <class Buffer>
std::shared_ptr<String> textIn()
{
    const Reference<Buffer> buffer(new Buffer(SOME_TEXT.getData(), SOME_TEXT.getLength() + 1));
    return std::make_shared<String>(String::AcquireShare, buffer.get());
}

/// Edits of a text in the memory of its string, in a buffer that the string adopted, and in a buffer with locks.
std::vector<Family> editsByOwner()
{
    const std::pair<const char*, std::shared_ptr<String> (*)()> owners[] = {
        {"OwnText", [] { return std::make_shared<String>(SOME_TEXT.getData()); }},
        {"AdoptedText", textIn<util::RWCharBuffer>},
        {"LockedText", textIn<util::MTCharBuffer>},
    };
    const std::pair<const char*, void (*)(String&)> edits[] = {
        {"Append", [](String& one) { one += LONG_TEXT; }},
        {"Insert", [](String& one) { one.insert(4, LONG_TEXT); }},
        {"Replace", [](String& one) { one.replace(2, 4, LONG_TEXT); }},
        {"Assign", [](String& one) { one = LONG_TEXT.getData(); }},
        {"AssignNarrow", [](String& one) { one.setTo(std::string(300, '\xE9').c_str(), -1, u"ISO-8859-1"); }},
        {"ToUpper", [](String& one) { one.toUpper(); }},
    };
    std::vector<Family> all;
    for (const auto& [owner, make] : owners) {
        for (const auto& [name, edit] : edits)
            all.push_back(row(std::string(owner) + name, make, edit, [](const String& one) { return one.toUtf8(); }));
    }
    return all;
}

Reference<IVXUnknown> number(int value)
{
    return Reference<Integer32>(new Integer32(value))->GetUnknown();
}

/// An element with no other reference than that of the operation, which must not leak it.
IVXUnknown* fresh(int value)
{
    return (new Integer32(value))->GetUnknown();
}

template <class Collection>
Reference<Collection> copyOf(const Collection& other)
{
    return new Collection(other);
}

/// `work` on a list or set of three numbers.
template <class List>
Family list(const char* name, void (*work)(List&), After after = After::OLD_STATE)
{
    const auto make = [] {
        const auto held = std::make_shared<Reference<List>>(new List);
        for (int i = 1; i <= 3; ++i)
            (*held)->add(number(i).get());
        return held;
    };
    const auto look = [](const Reference<List>& one) {
        std::string seen;
        for (const auto& element : *one)
            seen += dynamic_cast<const Object&>(*element).toString().toUtf8() + ' ';
        return seen;
    };
    return row(
        name, make, [work](Reference<List>& one) { work(*one); }, look, after);
}

/// `work` on a map that has to grow for another entry.
template <class Map, class Key>
Family map(const char* name, Key key, void (*work)(Map&))
{
    const auto make = [key] {
        const auto held = std::make_shared<Reference<Map>>(new Map(2));
        for (int i = 0; i < 2; ++i)
            (*held)->put(key(i), Reference<Object>(new String(String::valueOf(i))).get());
        return held;
    };
    const auto look = [key](const Reference<Map>& one) {
        std::string seen = std::to_string(one->getSize());
        for (int i = 0; i < 4; ++i) {
            const Reference<Object> value = one->get(key(i));
            seen += ' ' + (value != nullptr ? value->toString().toUtf8() : "-");
        }
        return seen;
    };
    return row(
        name, make, [work](Reference<Map>& one) { work(*one); }, look);
}

const char16_t* textKey(int i)
{
    constexpr const char16_t* KEYS[] = {u"zero", u"one", u"two", u"three"};
    return KEYS[i];
}

/// `work` on an object that is made from `arguments`.
template <class Made, class... Arguments>
Family object(const char* name, void (*work)(Made&), std::string (*look)(const Made&), Arguments... arguments)
{
    return row(
        name, [=] { return std::make_shared<Made>(arguments...); }, work, look);
}

template <class Value>
Family value(const char* name, Value from, void (*work)(Value&))
{
    return object<Value>(
        name, work, [](const Value& one) { return one.toString().toUtf8(); }, from);
}

/// A parser of command lines, which has parsed another one before.
template <class Parser>
Family commandLine(const char* name)
{
    const auto make = [] {
        const auto parser = std::make_shared<Parser>();
        parser->defineOption(u"values", 2, u"one, two");
        char before[] = "before", old[] = "-old=1";
        char* arguments[] = {before, old};
        parser->parse(2, arguments);
        return parser;
    };
    const auto work = [](Parser& parser) {
        char values[] = "-values", first[] = "a first value", second[] = "second", sized[] = "/size=1,0x20";
        char* arguments[] = {values, first, second, sized};
        parser.defineOption(u"more", 1, u"3");
        parser.parse(4, arguments);
    };
    const auto look = [](const Parser& parser) {
        std::string seen = std::to_string(parser.getParameterCount());
        for (int i = 0; i < parser.getElementCount(); ++i) {
            const auto element = parser.getElement(i);
            seen += ' ' + element->getName().toUtf8();
            for (int value = 0; value < element->getValueCount(); ++value)
                seen += ',' + element->getValueString(value).toUtf8();
        }
        return seen;
    };
    return row(name, make, work, look);
}

/// Text to bytes and back in one encoding.
Family coding(const char* name, const char16_t* encoding)
{
    return result(name, [encoding] {
        const Reference<io::ByteArrayOutputStream> bytes(new io::ByteArrayOutputStream(1));
        const Reference<io::OutputStreamWriter> writer(new io::OutputStreamWriter(bytes.get(), encoding, 16));
        const Reference<io::PrintWriter> printer(new io::PrintWriter(writer.get(), false));
        printer->println(u"Some text to encode, and a number:");
        printer->println(42);
        printer->flush();
        const Reference<io::InputStreamReader> decoder(
            new io::InputStreamReader(new io::ByteArrayInputStream(bytes->getBytes(), bytes->getSize()), encoding, 16));
        const Reference<io::BufferedReader> reader(new io::BufferedReader(decoder.get(), 16));
        const Reference<io::StringWriter> target(new io::StringWriter);
        for (String line; reader->readLine(line) >= 0;)
            target->write(line);
        return target->toString().toUtf8();
    });
}

} // namespace

std::vector<Family> memoryFamilies()
{
    using collections::IntegerHashMap;
    using collections::StringHashMap;
    using collections::vorb::ArrayList;
    using collections::vorb::HashMap;
    using collections::vorb::HashSet;
    using collections::vorb::LinkedList;
    using math::BigDecimal;
    using math::BigInteger;
    const BigInteger big(u"123456789012345678901234567890123456789012345678901234567890", 10);
    const BigDecimal decimal(u"123456789012345678901234567890.123456789");
    std::vector<Family> all {
        string("StringAppend", [](String& one) { one += LONG_TEXT; }),
        string("StringInsert", [](String& one) { one.insert(4, LONG_TEXT); }),
        string("StringInsertItself", [](String& one) { one.insert(2, one); }),
        string("StringReplace", [](String& one) { one.replace(2, 4, u"Another"); }),
        string("StringRemove", [](String& one) { one.remove(3, 5); }),
        string("StringToUpper", [](String& one) { one.toUpper(); }),
        string("StringTrim", [](String& one) { one.trim(); }),
        string("StringSubstring", [](String& one) { one = one.substring(3, 20); }),
        string("StringFormat", [](String& one) { one.format(u"%s %d %08.3f", -1, LONG_TEXT.getData(), 17, 3.5); }),
        string("StringSetToUtf8", [](String& one) { one = u8"Gr\u00FC\u00DFe an alle, die das hier lesen"; }),
        string("StringSetToBytes", [](String& one) { one.setTo("caf\xE9 and some more of it", -1, u"ISO-8859-1"); }),
        string("StringGetBytes", [](String& one) { one = String(one.getBytes(u"UTF-16LE"), 16, u"UTF-16LE"); }),
        string("StringCopyOnWrite", [](String& one) { one.setCharAt(3, u'#'); }),
        str1("Str1Append", [](Str1& one) { check(one.append(LONG_TEXT)); }),
        str1("Str1ToUpper", [](Str1& one) { check(one.toUpper()); }),
        str1("Str1AppendNarrow", [](Str1& one) { check(one.appendA("caf\xE9", -1, u"ISO-8859-1")); }),

        list<ArrayList>("ArrayListAdd", [](ArrayList& one) { one.add(0, fresh(4)); }),
        list<ArrayList>("ArrayListSet", [](ArrayList& one) { one.set(1, fresh(4)); }),
        list<ArrayList>("ArrayListCopy", [](ArrayList& one) { one.add(copyOf(one)->get(1).get()); }),
        list<ArrayList>("ArrayListAppend", [](ArrayList& one) { one.add(fresh(4)); }),
        list<ArrayList>("ArrayListSubListAdd", [](ArrayList& one) { one.createSubList(0, 2)->add(fresh(4)); }),
        list<ArrayList>("ArrayListIteratorAdd", [](ArrayList& one) { one.createListIterator(2)->add(fresh(4)); }),
        list<ArrayList>(
            "ArrayListAddAll", [](ArrayList& one) { one.addAll(*copyOf(one)); }, After::PART),
        list<LinkedList>("LinkedListAdd", [](LinkedList& one) { one.add(0, fresh(4)); }),
        list<LinkedList>("LinkedListIteratorAdd", [](LinkedList& one) { one.createListIterator(2)->add(fresh(4)); }),
        list<LinkedList>(
            "LinkedListAddAll", [](LinkedList& one) { one.addAll(*copyOf(one)); }, After::PART),
        list<LinkedList>("LinkedListSet", [](LinkedList& one) { one.set(1, fresh(4)); }),
        list<LinkedList>("LinkedListCopy", [](LinkedList& one) { one.add(copyOf(one)->get(1).get()); }),
        list<LinkedList>("LinkedListSubListClear", [](LinkedList& one) { one.createSubList(1, 2)->clear(); }),
        list<LinkedList>("LinkedListSubListAdd", [](LinkedList& one) { one.createSubList(0, 2)->add(1, fresh(4)); }),
        list<LinkedList>("LinkedListSubListSet",
            [](LinkedList& one) { one.createSubList(0, 3)->createSubList(1, 3)->set(1, fresh(4)); }),
        list<LinkedList>("LinkedListSubListIteratorAdd",
            [](LinkedList& one) { one.createSubList(1, 3)->createListIterator(1)->add(fresh(4)); }),
        list<HashSet>("HashSetAdd", [](HashSet& one) { one.add(fresh(4)); }),
        list<HashSet>("HashSetCopy",
            [](HashSet& one) {
                const Reference<HashSet> copy = copyOf(one);
                copy->remove(number(1).get());
                one.retainAll(*copy);
            }),
        map<StringHashMap>("StringHashMapPut", textKey,
            [](StringHashMap& one) {
                const String key(u"three");
                one.put(key, new String(u"new"));
            }),
        map<StringHashMap>("StringHashMapKeys", textKey,
            [](StringHashMap& one) {
                one.remove(u"one");
                one.createKeySet();
            }),
        map<IntegerHashMap>(
            "IntegerHashMapPut", std::identity(), [](IntegerHashMap& one) { one.put(3, new String(u"new")); }),
        row(
            "HashMapPut",
            [] {
                const auto held = std::make_shared<Reference<HashMap>>(new HashMap(1, 1.0F));
                (*held)->put(number(1).get(), number(2).get());
                return held;
            },
            [](Reference<HashMap>& one) {
                const Reference<HashMap> copy = copyOf(*one);
                copy->put(fresh(3), nullptr);
                one->putAll(*copy);
            },
            [](const Reference<HashMap>& one) {
                return std::to_string(one->getSize()) + (one->containsKey(number(1).get()) ? " 1" : "")
                    + (one->containsKey(number(3).get()) ? " 3" : "");
            }),
        object<Str1HashMap<Str1>>(
            "Str1HashMapPut", [](Str1HashMap<Str1>& one) { one.put(Str1(u"key"), Str1(LONG_TEXT)); },
            [](const Str1HashMap<Str1>& one) {
                Str1 found;
                one.get(Str1(u"key"), found);
                return std::to_string(one.getSize()) + ' ' + found.toUtf8();
            },
            1),

        value<BigInteger>("BigIntegerMultiply", big, [](BigInteger& one) { one.multiply(one); }),
        value<BigInteger>("BigIntegerDivide", big,
            [](BigInteger& one) {
                BigInteger rest;
                one.divide(BigInteger(u"98765432109876543210", 10), rest);
            }),
        value<BigInteger>("BigIntegerPow", big, [](BigInteger& one) { one.pow(BigInteger(20)); }),
        value<BigInteger>("BigIntegerModPow", big,
            [](BigInteger& one) { one.modPow(BigInteger(65537), BigInteger(u"98765432109876543210987654321", 10)); }),
        value<BigInteger>("BigIntegerGcd", big, [](BigInteger& one) { one.gcd(BigInteger(1234567890)); }),
        value<BigInteger>("BigIntegerParse", big, [](BigInteger& one) { one = BigInteger(String(u'7', 900), 10); }),
        value<BigDecimal>("BigDecimalAdd", decimal,
            [](BigDecimal& one) { one.add(BigDecimal(u"0.0000000000000000000000000000000000000001")); }),
        value<BigDecimal>("BigDecimalMultiply", decimal, [](BigDecimal& one) { one.multiply(one); }),
        value<BigDecimal>("BigDecimalDivide", decimal, [](BigDecimal& one) { one.divide(BigDecimal(7), 40); }),

        coding("CodingUtf8", u"UTF-8"),
        coding("CodingUtf16", u"UTF-16LE"),
        coding("CodingAmp7", u"AMP-7"),
        coding("CodingCp1252", u"CP1252"),

        object<net::URI>(
            "UriSet",
            [](net::URI& one) {
                one.setUri(u"http://me:secret@example.com:8080/a%20path/"
                           u"of?one=1&two=%C3%A4&three",
                    false);
            },
            [](const net::URI& one) { return one.toString().toUtf8(); }, u"ftp://old.example.com/x?one=0"),
        object<net::URI>(
            "UriSetParts",
            [](net::URI& one) {
                one.setQueryPair(u"zwei", u"\u00E4\u00F6\u00FC", true);
                one.setPath(u"another path", true);
                one.setAuthority(u"you@example.org:99", true);
            },
            [](const net::URI& one) { return one.getQueryValue(u"one", false).toUtf8(); },
            u"ftp://old.example.com/x?one=0"),
        object<util::PropertySet>(
            "PropertySetSet", [](util::PropertySet& one) { one.set(u"key", u"value"); },
            [](const util::PropertySet& one) {
                return one.hasProperty(u"key") ? one.get(u"key").toUtf8() : std::string("-");
            }),
        result("FilePath",
            [] {
                const util::FilePath path(u"C:\\a folder\\.\\of\\..\\files\\name.txt");
                return (path.getParentPath() + path.getBaseName() + path.getExtension()).toUtf8();
            }),
        result("StringBundles",
            [] {
                const Reference<StringHashMap> strings(new StringHashMap);
                strings->put(u"hello", Reference<String>(new String(u"Guten Tag")).get());
                const Reference<i18n::Locale> locale(new i18n::Locale(u"de_AT"));
                const Reference<i18n::StringMapBundle> map(new i18n::StringMapBundle(strings.get(), locale.get()));
                const Reference<i18n::StringBundle> component(new i18n::ComStringBundle(map.get(), nullptr));
                std::string seen = map->getLocale()->toString().toUtf8();
                for (const i18n::StringBundle* bundle : {static_cast<i18n::StringBundle*>(map.get()), component.get()})
                    seen += bundle->getString(u"hello").toUtf8() + std::to_string(bundle->getKeys()->getSize());
                return seen;
            }),
        commandLine<util::CommandLineParser>("CommandLine"),
        commandLine<CVXCmdLineParser>("CommandLineOfOldGeneration"),
        result("LogEntryFields",
            [] {
                const Reference<log::LogEntry> entry = log::LogEntry::create();
                for (int i = 0; i < 20; ++i)
                    entry->setField(String::valueOf(i), Reference<String>(new String(String::valueOf(i))).get());
                return entry->getField(u"19")->toString().toUtf8() + std::to_string(entry->getFieldNames()->getSize());
            }),
        result("ByteBuffer",
            [] {
                io::ByteBuffer buffer(8, io::VX_ENDIAN_BIG, false);
                buffer.putInt64(INT64_C(0x4142434445464748));
                return std::string(reinterpret_cast<const char*>(buffer.getConstBuffer()), 8);
            }),
    };
    const std::vector<Family> edits = editsByOwner();
    all.insert(all.end(), edits.begin(), edits.end());
    return all;
}
