// The peer of quillark-bench-job for `mutool run`: the same edits on each input (information
// entries, page mode and layout, viewer preferences, open action, three bookmarks, two page-label
// ranges, and on every page a crop box equal to its media box, rotation 90 and a transition), then
// a new file into OUTDIR under the input's name.
//   mutool run pdf_job.js OUTDIR IN.pdf...
var outdir = scriptArgs[0];
function inherited(page, key) {
    for (var node = page; node && !node.isNull(); node = node.get("Parent")) {
        var value = node.get(key);
        if (value && !value.isNull()) return value;
    }
    return null;
}
// The page objects in order, walking the tree once (findPage per page would walk it every time).
function pagesOf(node, out) {
    var kids = node.get("Kids");
    if (!kids || kids.isNull()) { out.push(node); return; }
    for (var k = 0; k < kids.length; ++k) pagesOf(kids.get(k), out);
}
for (var i = 1; i < scriptArgs.length; ++i) {
    var path = scriptArgs[i];
    var name = path.replace(/^.*\//, "");
    var stem = name.replace(/\.pdf$/i, "");
    var doc = new PDFDocument(path);
    var pages = [];
    pagesOf(doc.getTrailer().get("Root").get("Pages"), pages);
    var count = pages.length;
    var trailer = doc.getTrailer();
    var info = trailer.get("Info");
    if (!info || info.isNull()) {
        info = doc.addObject(doc.newDictionary());
        trailer.put("Info", info);
    }
    info.put("Title", doc.newString("Bench " + stem));
    info.put("Author", doc.newString("Quillark"));
    info.put("Subject", doc.newString(stem.toUpperCase()));
    info.put("Pages", doc.newString(count + " pages"));
    var root = trailer.get("Root");
    root.put("PageMode", doc.newName("UseOutlines"));
    root.put("PageLayout", doc.newName("SinglePage"));
    root.put("ViewerPreferences", doc.newDictionary());
    var first = pages[0];
    var action = doc.newArray();
    action.push(first);
    action.push(doc.newName("Fit"));
    root.put("OpenAction", action);

    var outlines = doc.addObject(doc.newDictionary());
    var items = [];
    var titles = ["Start", "\u00dcberblick", "End"];
    for (var t = 0; t < 3; ++t) {
        var item = doc.addObject(doc.newDictionary());
        item.put("Title", doc.newString(titles[t]));
        var dest = doc.newArray();
        dest.push(0);
        dest.push(doc.newName("XYZ"));
        dest.push(null);
        dest.push(null);
        dest.push(null);
        item.put("Dest", dest);
        items.push(item);
    }
    outlines.put("Type", doc.newName("Outlines"));
    outlines.put("First", items[0]);
    outlines.put("Last", items[2]);
    outlines.put("Count", 3);
    items[0].put("Parent", outlines);
    items[0].put("Next", items[2]);
    items[0].put("First", items[1]);
    items[0].put("Last", items[1]);
    items[0].put("Count", 1);
    items[1].put("Parent", items[0]);
    items[2].put("Parent", outlines);
    items[2].put("Prev", items[0]);
    root.put("Outlines", outlines);

    var nums = doc.newArray();
    var roman = doc.newDictionary();
    roman.put("S", doc.newName("r"));
    var decimal = doc.newDictionary();
    decimal.put("S", doc.newName("D"));
    decimal.put("P", doc.newString("P-"));
    nums.push(0);
    nums.push(roman);
    nums.push(1);
    nums.push(decimal);
    var labels = doc.newDictionary();
    labels.put("Nums", nums);
    root.put("PageLabels", labels);

    for (var p = 0; p < count; ++p) {
        var page = pages[p];
        var box = inherited(page, "MediaBox");
        if (box) page.put("CropBox", box);
        page.put("Rotate", 90);
        var trans = doc.newDictionary();
        trans.put("Type", doc.newName("Trans"));
        trans.put("D", 2.0);
        trans.put("S", doc.newName("Dissolve"));
        page.put("Trans", trans);
    }
    doc.save(outdir + "/" + name, "");
}
