/*
 * Holds raw byte fixtures, one per input format, each a complete file the importer can be fed:
 * OSIS, Zefania and USFX XML, two USFM marker files and a tab-separated table. They sit in an
 * anonymous namespace, so each test file that includes the header gets its own copies and no
 * symbols clash between translation units. The strings carry the awkward shapes the importer must
 * handle, so tests can read back verse text and check what was dropped or joined.
 */
#pragma once

// Small Bible files of every format the importer reads, with the shapes real
// files have: notes, titles, Strong's numbers, pilcrows, words split by markup.

#include <QByteArray>

namespace {

// Mixes both verse forms: Genesis wraps each verse in an element, while Psalm 3 uses empty sID/eID
// milestones with a canonical title and poetry lines between them. Gen.1.2 adds repeated spaces, a
// line break inside the verse and a pilcrow. Mark.4.24 splits one word between a w element and
// plain text.
const QByteArray OSIS = R"(<?xml version="1.0" encoding="UTF-8"?>
<osis xmlns="http://www.bibletechnologies.net/2003/OSIS/namespace">
<osisText osisIDWork="TST" xml:lang="ro">
<header><work osisWork="TST"><title>Biblia de test</title><rights>Domeniu public</rights></work></header>
<div type="book" osisID="Gen"><chapter osisID="Gen.1">
<title>Facerea lumii</title>
<verse osisID="Gen.1.1">La început, <w lemma="strong:H430">Dumnezeu</w><note placement="foot">Ebr. Elohim</note><w lemma="strong:H1254">a făcut</w> cerurile și pământul<note>n</note>.</verse>
<verse osisID="Gen.1.2">¶ Pământul era   pustiu și gol; <transChange type="added">era</transChange> întuneric<note type="crossReference"><reference osisRef="Jer.4.23">Ier 4:23</reference></note> peste fața
  adâncului.</verse>
</chapter></div>
<div type="book" osisID="Ps"><chapter sID="Ps.3" osisID="Ps.3"/>
<verse sID="Ps.3.1" osisID="Ps.3.1"/><title type="psalm" canonical="true">Un psalm al lui David.</title><l>Doamne, cât de mulți sunt vrăjmașii mei!</l><l>Câți se scoală împotriva mea!</l><verse eID="Ps.3.1"/>
<verse sID="Ps.3.2" osisID="Ps.3.2"/>Mulți zic despre mine: „Nu mai este scăpare pentru el la Dumnezeu!” <hi type="italic">(Oprire)</hi>.<verse eID="Ps.3.2"/>
<chapter eID="Ps.3"/></div>
<div type="book" osisID="Tob"><chapter osisID="Tob.1"><verse osisID="Tob.1.1">Cartea lui Tobit.</verse></chapter></div>
<div type="book" osisID="Mark"><chapter osisID="Mark.4"><verse osisID="Mark.4.24"><w>shall more be give</w>n.</verse></chapter></div>
</osisText></osis>
)";

// Verse 16 splits a word across a STYLE element and carries a note and Strong's markup; verse 17
// puts a line-break element and a cross reference among the words.
const QByteArray ZEFANIA = R"(<?xml version="1.0" encoding="utf-8"?>
<XMLBIBLE biblename="Test">
<INFORMATION><title>Zefania Test</title><identifier>ZT</identifier><language>ENG</language><rights>PD</rights></INFORMATION>
<BIBLEBOOK bnumber="43" bname="John"><CHAPTER cnumber="3">
<CAPTION vref="16">Heading</CAPTION>
<VERS vnumber="16">For God so <STYLE css="font-style:italic">lov</STYLE>ed the world,<NOTE type="x-studynote">a note</NOTE> that he gave his <gr str="3439">only begotten</gr> Son.</VERS>
<VERS vnumber="17">For God sent not his Son<BR art="x-nl"/>into the world.<XREF fscope="Rom 8:3"/></VERS>
</CHAPTER></BIBLEBOOK></XMLBIBLE>
)";

// Verses start at empty v milestones and end at ve, with footnotes, cross references and a section
// heading between the words.
const QByteArray USFX = R"(<?xml version="1.0" encoding="UTF-8"?>
<usfx><languageCode>eng</languageCode>
<book id="PHP"><id id="PHP">World English Bible</id><h>Philippians</h><toc level="1">Paul's Letter</toc>
<c id="4"/><s>Rejoice</s><p><v id="4"/>Rejoice in the Lord always!<f caller="+">note text</f> Again I will say, “Rejoice!”<ve/></p>
<p><v id="13"/>I can do all things through <w s="G5547">Christ</w>,<x caller="-">Ref</x> who strengthens me.<ve/></p>
</book></usfx>
)";

// Verses 4-5 form one range, and notes, cross references, Strong's attributes and \wj spans sit
// inline, each closed by its starred marker.
const QByteArray USFM_MAT = "\\id MAT Test Bible\n\\h Matthew\n\\mt1 Matthew\n\\c 5\n\\s1 The Beatitudes\n\\p\n"
                            "\\v 3 “Blessed are the poor in spirit,\\f + \\fr 5:3 \\ft a note\\f* for theirs is the "
                            "Kingdom of Heaven.\n"
                            "\\v 4-5 Blessed are those who mourn, for they shall be \\w comforted|strong=\"G3870\"\\w*.\n"
                            "\\q1\n\\v 6 \\wj Blessed are those who hunger\\wj* and thirst.\\x - \\xo 5:6 \\xt Is 55:1\\x*\n";
// The psalm heading \d comes before verse 1, and the verse continues onto a \q2 line.
const QByteArray USFM_PSA = "\\id PSA\n\\c 23\n\\d A Psalm by David.\n\\q1\n\\v 1 Yahweh is my shepherd;\n"
                            "\\q2 I shall lack nothing.\n";

// A header row, then rows that are not in book order.
const QByteArray TSV = "book_id\tchapter\tverse\ttext\n43\t3\t16\tFor God so loved the world.\n"
                       "1\t1\t1\tIn the beginning God created the heaven and the earth.\n";

} // namespace
