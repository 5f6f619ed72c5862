/*
 * Holds the Romanian and English texts of the control surface, looks a text up by language and
 * key, and fills a value into its placeholder. STRINGS is a constant filled once at static
 * initialisation, and both functions only read it. A caller usually passes the result of tr to
 * fill, for example fill(tr(lang, "clamped"), "12"). tr never fails: an unknown language falls
 * back to Romanian, a missing key falls back to English and then to the key itself. fill replaces
 * one placeholder and leaves the rest of the text as it is.
 */
#include "i18n.h"

namespace versalume {

// The texts are exact, white space included: two spaces after "Caută:" and
// before "(Esc)", three spaces around each middle dot.
const QHash<QString, StringTable> STRINGS = {
    {QStringLiteral("ro"), StringTable{
        {QStringLiteral("book"), QStringLiteral(u"CARTE")},
        {QStringLiteral("chapter"), QStringLiteral(u"CAPITOL")},
        {QStringLiteral("verse"), QStringLiteral(u"VERSET")},
        {QStringLiteral("layout_block"), QStringLiteral(u"Un singur bloc")},
        {QStringLiteral("layout_columns"), QStringLiteral(u"Trei coloane")},
        {QStringLiteral("search_hint"), QStringLiteral(u"Caută:  mat 3 16   ·   ps 23 1   ·   sau cuvinte din verset")},
        {QStringLiteral("project"), QStringLiteral(u"PROIECTEAZĂ")},
        {QStringLiteral("release"), QStringLiteral(u"ELIBEREAZĂ")},
        {QStringLiteral("prev"), QStringLiteral(u"◀ Înapoi")},
        {QStringLiteral("next"), QStringLiteral(u"Înainte ▶")},
        {QStringLiteral("order_canonical"), QStringLiteral(u"Ordine biblică")},
        {QStringLiteral("order_alpha"), QStringLiteral(u"Alfabetic")},
        {QStringLiteral("ot"), QStringLiteral(u"VT")},
        {QStringLiteral("nt"), QStringLiteral(u"NT")},
        {QStringLiteral("all"), QStringLiteral(u"Toate")},
        {QStringLiteral("ot_full"), QStringLiteral(u"VECHIUL TESTAMENT")},
        {QStringLiteral("nt_full"), QStringLiteral(u"NOUL TESTAMENT")},
        {QStringLiteral("ready"), QStringLiteral(u"PREGĂTIT")},
        {QStringLiteral("live"), QStringLiteral(u"PE ECRAN")},
        {QStringLiteral("nothing"), QStringLiteral(u"ecran liber")},
        {QStringLiteral("release_tip"), QStringLiteral(u"Eliberează ecranul proiectorului  (Esc)")},
        {QStringLiteral("screen"), QStringLiteral(u"Ecran")},
        {QStringLiteral("free"), QStringLiteral(u"liber")},
        {QStringLiteral("one_screen"), QStringLiteral(u"un singur ecran")},
        {QStringLiteral("no_second"), QStringLiteral(u"— fără a doua linie —")},
        {QStringLiteral("history"), QStringLiteral(u"Istoric")},
        {QStringLiteral("settings"), QStringLiteral(u"Setări")},
        {QStringLiteral("auto"), QStringLiteral(u"Auto")},
        {QStringLiteral("no_results"), QStringLiteral(u"Niciun rezultat")},
        {QStringLiteral("clamped"), QStringLiteral(u"Capitolul are doar %d versete")},
        {QStringLiteral("output_on"), QStringLiteral(u"Ieșire: %s")},
        {QStringLiteral("ndi_on"), QStringLiteral(u"NDI: %s")},
        {QStringLiteral("ndi_off"), QStringLiteral(u"NDI oprit")},
        {QStringLiteral("missing"), QStringLiteral(u"(lipsește în %s)")},
        {QStringLiteral("page"), QStringLiteral(u"pagina %s")},
        // The service plan.
        {QStringLiteral("plan"), QStringLiteral(u"PLAN")},
        {QStringLiteral("plan_add"), QStringLiteral(u"+")},
        {QStringLiteral("plan_remove"), QStringLiteral(u"−")},
        {QStringLiteral("plan_edit"), QStringLiteral(u"✎")},
        {QStringLiteral("plan_next"), QStringLiteral(u"Următorul ▶")},
        {QStringLiteral("plan_next_tip"), QStringLiteral(u"Proiectează următoarea lectură din plan  (Ctrl+↓)")},
        {QStringLiteral("plan_add_tip"), QStringLiteral(u"Adaugă în plan referința pregătită")},
        {QStringLiteral("plan_remove_tip"), QStringLiteral(u"Scoate din plan lectura curentă")},
        {QStringLiteral("plan_edit_tip"), QStringLiteral(u"Planul ca text: scrieți, lipiți, deschideți sau salvați")},
        {QStringLiteral("plan_unread"), QStringLiteral(u"Nu este o referință: corectați sau scoateți rândul")},
        {QStringLiteral("plan_not_reference"), QStringLiteral(u"nu este o referință")},
        {QStringLiteral("plan_several_books"), QStringLiteral(u"se potrivește mai multor cărți")},
        {QStringLiteral("plan_no_chapter"), QStringLiteral(u"lipsește capitolul")},
        {QStringLiteral("plan_no_such_chapter"), QStringLiteral(u"capitolul nu există")},
        {QStringLiteral("plan_no_such_verse"), QStringLiteral(u"versetul nu există")},
        {QStringLiteral("plan_unread_note"), QStringLiteral(u"Nerecunoscut în plan: %s")},
        {QStringLiteral("plan_end"), QStringLiteral(u"Planul s-a încheiat")},
        {QStringLiteral("plan_text_title"), QStringLiteral(u"Planul ca text")},
        {QStringLiteral("plan_text_hint"), QStringLiteral(u"O referință pe rând sau separate prin „;”, cu numele cărților în română sau în engleză.")},
        {QStringLiteral("plan_open"), QStringLiteral(u"Deschide…")},
        {QStringLiteral("plan_save"), QStringLiteral(u"Salvează ca…")},
        {QStringLiteral("plan_store_failed"), QStringLiteral(u"Planul nu a putut fi salvat: %s")},
        {QStringLiteral("remote_port_busy"), QStringLiteral(u"Telecomanda nu pornește: portul %s este folosit de alt program. Alegeți alt port în Setări › Telecomandă.")},
        {QStringLiteral("remote_failed"), QStringLiteral(u"Telecomanda nu pornește: %s")},
    }},
    {QStringLiteral("en"), StringTable{
        {QStringLiteral("book"), QStringLiteral(u"BOOK")},
        {QStringLiteral("chapter"), QStringLiteral(u"CHAPTER")},
        {QStringLiteral("verse"), QStringLiteral(u"VERSE")},
        {QStringLiteral("layout_block"), QStringLiteral(u"One block")},
        {QStringLiteral("layout_columns"), QStringLiteral(u"Three columns")},
        {QStringLiteral("search_hint"), QStringLiteral(u"Search:  mat 3 16   ·   ps 23 1   ·   or words from a verse")},
        {QStringLiteral("project"), QStringLiteral(u"PROJECT")},
        {QStringLiteral("release"), QStringLiteral(u"RELEASE")},
        {QStringLiteral("prev"), QStringLiteral(u"◀ Prev")},
        {QStringLiteral("next"), QStringLiteral(u"Next ▶")},
        {QStringLiteral("order_canonical"), QStringLiteral(u"Bible order")},
        {QStringLiteral("order_alpha"), QStringLiteral(u"Alphabetical")},
        {QStringLiteral("ot"), QStringLiteral(u"OT")},
        {QStringLiteral("nt"), QStringLiteral(u"NT")},
        {QStringLiteral("all"), QStringLiteral(u"All")},
        {QStringLiteral("ot_full"), QStringLiteral(u"OLD TESTAMENT")},
        {QStringLiteral("nt_full"), QStringLiteral(u"NEW TESTAMENT")},
        {QStringLiteral("ready"), QStringLiteral(u"READY")},
        {QStringLiteral("live"), QStringLiteral(u"ON SCREEN")},
        {QStringLiteral("nothing"), QStringLiteral(u"screen free")},
        {QStringLiteral("release_tip"), QStringLiteral(u"Give the projector screen back  (Esc)")},
        {QStringLiteral("screen"), QStringLiteral(u"Screen")},
        {QStringLiteral("free"), QStringLiteral(u"free")},
        {QStringLiteral("one_screen"), QStringLiteral(u"only one screen")},
        {QStringLiteral("no_second"), QStringLiteral(u"— no second line —")},
        {QStringLiteral("history"), QStringLiteral(u"History")},
        {QStringLiteral("settings"), QStringLiteral(u"Settings")},
        {QStringLiteral("auto"), QStringLiteral(u"Auto")},
        {QStringLiteral("no_results"), QStringLiteral(u"No results")},
        {QStringLiteral("clamped"), QStringLiteral(u"This chapter has only %d verses")},
        {QStringLiteral("output_on"), QStringLiteral(u"Output: %s")},
        {QStringLiteral("ndi_on"), QStringLiteral(u"NDI: %s")},
        {QStringLiteral("ndi_off"), QStringLiteral(u"NDI off")},
        {QStringLiteral("missing"), QStringLiteral(u"(missing in %s)")},
        {QStringLiteral("page"), QStringLiteral(u"page %s")},
        // The service plan.
        {QStringLiteral("plan"), QStringLiteral(u"PLAN")},
        {QStringLiteral("plan_add"), QStringLiteral(u"+")},
        {QStringLiteral("plan_remove"), QStringLiteral(u"−")},
        {QStringLiteral("plan_edit"), QStringLiteral(u"✎")},
        {QStringLiteral("plan_next"), QStringLiteral(u"Next item ▶")},
        {QStringLiteral("plan_next_tip"), QStringLiteral(u"Project the next reading of the plan  (Ctrl+↓)")},
        {QStringLiteral("plan_add_tip"), QStringLiteral(u"Add the ready reference to the plan")},
        {QStringLiteral("plan_remove_tip"), QStringLiteral(u"Remove the current reading from the plan")},
        {QStringLiteral("plan_edit_tip"), QStringLiteral(u"The plan as text: type, paste, open or save")},
        {QStringLiteral("plan_unread"), QStringLiteral(u"Not a reference: correct or remove this line")},
        {QStringLiteral("plan_not_reference"), QStringLiteral(u"not a reference")},
        {QStringLiteral("plan_several_books"), QStringLiteral(u"fits several books")},
        {QStringLiteral("plan_no_chapter"), QStringLiteral(u"no chapter")},
        {QStringLiteral("plan_no_such_chapter"), QStringLiteral(u"no such chapter")},
        {QStringLiteral("plan_no_such_verse"), QStringLiteral(u"no such verse")},
        {QStringLiteral("plan_unread_note"), QStringLiteral(u"Not understood in the plan: %s")},
        {QStringLiteral("plan_end"), QStringLiteral(u"End of the plan")},
        {QStringLiteral("plan_text_title"), QStringLiteral(u"The plan as text")},
        {QStringLiteral("plan_text_hint"), QStringLiteral(u"One reference per line or separated by “;”, with book names in Romanian or English.")},
        {QStringLiteral("plan_open"), QStringLiteral(u"Open…")},
        {QStringLiteral("plan_save"), QStringLiteral(u"Save as…")},
        {QStringLiteral("plan_store_failed"), QStringLiteral(u"The plan could not be saved: %s")},
        {QStringLiteral("remote_port_busy"), QStringLiteral(u"The remote cannot start: port %s is used by another program. Choose another port in Settings › Remote.")},
        {QStringLiteral("remote_failed"), QStringLiteral(u"The remote cannot start: %s")},
    }},
};

// The lookup runs in three steps. First it picks the table: "ro" or "en" as given, anything else
// Romanian. Then it looks the key up in that table, and if it is absent there, in English, and if
// it is absent there too it returns the key unchanged. So tr("de", "book") gives "CARTE", tr("en",
// "book") gives "BOOK" and tr("ro", "nokey") gives "nokey".
QString tr(const QString& lang, const QString& key)
{
    // The comparison is exact and case-sensitive, so "RO", "en-US" or an empty code all count as
    // unknown and read Romanian.
    const bool known = lang == QLatin1String("ro") || lang == QLatin1String("en");
    // The code used here is always "ro" or "en", and STRINGS holds both, so this lookup always
    // finds a table.
    const StringTable& table = STRINGS[known ? lang : QStringLiteral("ro")];
    // constFind is used so that a missing key can be told apart from one whose text is empty.
    const auto it = table.constFind(key);
    if (it != table.constEnd())
        return it.value();
    // For a key that is missing from Romanian this is the English fallback. For an English request
    // it is the same lookup as before, repeated. value(key, key) returns the key itself when
    // English lacks it too, so a missing text shows up on screen as its key rather than as an
    // empty label.
    return STRINGS[QStringLiteral("en")].value(key, key);
}

// Only one placeholder is ever filled, and "%s" is searched before "%d". A format holding both
// gets its "%s" replaced even when the "%d" comes first. For example, fill("Output: %s", "HDMI")
// gives "Output: HDMI", and fill("This chapter has only %d verses", "12") gives "This chapter has
// only 12 verses".
QString fill(const QString& format, const QString& value)
{
    // The format is const, so the replacement works on a copy of it.
    QString out = format;
    // The order of this list decides which kind of placeholder wins when a format holds both.
    for (const QString& marker : {QStringLiteral("%s"), QStringLiteral("%d")}) {
        // indexOf finds only the first occurrence of the marker, so a second "%s" stays in the
        // result as it is.
        const int at = out.indexOf(marker);
        // The two characters of the marker are replaced at their position, and the function
        // returns straight away without searching again. A "%" or "%s" inside the value is
        // therefore never read as a placeholder: fill("page %s", "50%s") gives "page 50%s".
        if (at >= 0)
            return out.replace(at, marker.size(), value);
    }
    // When the format has no placeholder, the format comes back unchanged and the value is
    // dropped.
    return out;
}

} // namespace versalume
