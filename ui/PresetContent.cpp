// The browser body: construction, layout, painting, buttons and the folder choice.
#include "ui/PresetContent.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnDialogService.h"
#include "foundation/ZnProperty.h"
#include "foundation/ZnVocabulary.h"
#include "presets/ZnPresetManager.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

// Builds the controls around the folder tree, lays them out, and turns filter, button and folder
// events into a refill of the rows. The constructor makes no table, tree edge or kind icon;
// buildTable() and setKindIcon() do, so the layout tests those for null. The tree's width travels
// both ways: resized() applies treeWidth, while a drag of the edge returns through
// childBoundsChanged(), which limits and stores it. A new library folder goes from chooseFolder()
// to useFolder(), which resets the library's current preset before the rows are filled again.
PresetContent::PresetContent (juce::Component* browserWindow, XRDParameterList* list, PresetType presetKind,
                              ZnPresetManager& library)
    : WhiteComponent (browserWindow, false), manager (library), tree (library), kind (presetKind),
      window (browserWindow), paramList (list)
{
    manager.addActionListener (this);
    // This limit is looser than minTreeWidth (190): a drag may bring the tree down to 60, and
    // childBoundsChanged() then puts it back to 190.
    treeEdgeConstrainer.setMinimumWidth (60);

    using namespace BinaryDataCommon;
    folderButton = std::make_unique<FXClickTextButton> (this, temp_binary_data_501, temp_binary_data_501Size);
    folderButton->setButtonText (manager.root.path);
    folderButton->setTextColour (juce::Colour (0xFF3C3C3C));
    folderButton->setName ("url");

    const auto hover = juce::ImageCache::getFromMemory (temp_binary_data_463, temp_binary_data_463Size);
    searchButton = std::make_unique<FXClickButton> (this, temp_binary_data_528, temp_binary_data_528Size, true);
    searchButton->hoverImage = hover;
    refreshButton = std::make_unique<FXClickButton> (this, temp_binary_data_466, temp_binary_data_466Size, true);
    refreshButton->hoverImage = hover;

    searchField = std::make_unique<FXLabelWhite> (this, temp_binary_data_499, temp_binary_data_499Size);
    searchField->setEditable (true, false, false);

    categoryFilter = std::make_unique<ZnSimpleComboBox> (this, temp_binary_data_498, temp_binary_data_498Size);
    categoryFilter->addItem ("All", 1);
    // Ids start at 2 because 1 is "All", the id passesFilters() tests for, and a juce::ComboBox
    // uses 0 for no selection.
    for (int i = 0; i < numCategories; ++i)
        categoryFilter->addItem (CATEGORIES[i], i + 2);
    categoryFilter->setSelectedId (1, juce::dontSendNotification);
    categoryFilter->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());

    for (juce::Component* c : { (juce::Component*) folderButton.get(), (juce::Component*) searchButton.get(),
                                (juce::Component*) refreshButton.get(), (juce::Component*) searchField.get(),
                                (juce::Component*) categoryFilter.get() })
        addAndMakeVisible (c);
}

PresetContent::~PresetContent()
{
    // The library outlives the body, so it must drop its pointer to this listener here.
    manager.removeActionListener (this);
    tree.removeChangeListener (this);
    categoryFilter->setLookAndFeel (nullptr);
    // Members die in reverse order of declaration, so rows would go before the table that reads
    // them through its model pointer. Resetting the table here ends it, and the star widgets in
    // its cells, while the model is still whole.
    table.reset();
}

void PresetContent::setKindIcon (const char* data, int size)
{
    kindIcon = std::make_unique<FXImageButton> (nullptr, data, size);
    addAndMakeVisible (*kindIcon);
}

// Call it once, before the first layout that should show the table: columnFields is appended to,
// not cleared. The ratios go by position, so ratios[0] belongs to column id 1.
void PresetContent::buildTable (const std::vector<Column>& columns, std::vector<float> ratios)
{
    table = std::make_unique<ZnTableListBoxV1> ("Presets", this);
    auto& header = table->getHeader();
    header.setName ("CenterLeft");
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::sortable;
    // Column id i + 1 and columnFields[i] must stay in step, since cell text and sorting look up
    // the field by id - 1. Ids begin at 1 because a juce::TableHeaderComponent does not accept 0.
    // The -1 means no maximum width.
    for (size_t i = 0; i < columns.size(); ++i)
    {
        header.addColumn (columns[i].title, (int) i + 1, columns[i].width, columns[i].minimum, -1, flags);
        columnFields.push_back (columns[i].field);
    }
    addAndMakeVisible (*table);

    addAndMakeVisible (tree);
    tree.addChangeListener (this);
    // The edge resizes the tree directly; the body learns of it in childBoundsChanged().
    treeEdge = std::make_unique<juce::ResizableEdgeComponent> (&tree, &treeEdgeConstrainer,
                                                               juce::ResizableEdgeComponent::rightEdge);
    addAndMakeVisible (*treeEdge);
    libraryTitle = manager.folderWord;
    columnRatios = std::move (ratios);
}

int PresetContent::textWidth (const juce::String& text)
{
    // Rounded up so that the last glyph is not cut: 40.2 gives 41.
    return (int) std::ceil (ZnLookAndFeelWhite::textFontInfo().getFont().getStringWidthFloat (text));
}

// Reads the tree's bounds but does not set them, so childBoundsChanged() can call it without
// starting another round.
void PresetContent::layOutAfterTree (int height)
{
    const int right = tree.getRight();
    if (treeEdge != nullptr)
        treeEdge->setBounds (right, tree.getY(), 1, height);
    // The 23 is the 11 pixel margin on each side plus the 1 pixel edge. With a body 1000 wide and
    // a tree of 190, the tree ends at 201 and the table runs from 202 for 787 pixels to 989, 11
    // short of the border.
    if (table != nullptr)
        table->setBounds (right + 1, tree.getY(), getWidth() - tree.getWidth() - 23, height);
    folderButton->setBounds (right + 1, 21, 660, 26);
    refreshButton->setBounds (folderButton->getRight() + 10, folderButton->getY(), 26, 26);
}

void PresetContent::layOutFilters (int width, int height)
{
    const int c = textWidth (juce::translate ("Cat"));
    // Centres caption, box, button and field as one group. For width 1000 and a caption of 24, m
    // is 295: the caption starts at 305, the box at 339, and the field ends at 695, which leaves
    // 305 on the right too.
    const int m = (width - c - 386) / 2;
    const int y = height - 47;
    categoryFilter->setBounds (c + m + 20, y, 100, 26);
    searchButton->setBounds (c + m + 140, y, 26, 26);
    searchField->setBounds (c + m + 176, y, 200, 26);
}

void PresetContent::resized()
{
    WhiteComponent::resized();
    const int w = getWidth();
    const int h = getHeight();
    // Only a tree without a size or with the wrong height is placed again. The 122 is 61 pixels
    // above and 61 below it.
    if (tree.getWidth() < 1 || tree.getHeight() != h - 122)
        tree.setBounds (11, 61, treeWidth, h - 122);
    layOutAfterTree (h - 122);
    layOutFilters (w, h);
    if (kindIcon != nullptr)
        kindIcon->setBounds (22, 21, 27, 27);

    // Must follow layOutAfterTree(), which gives the table its new width. Fractions are cut: 0.25
    // of 787 gives 196. A drag of the tree edge does not come through here, so it leaves the
    // column widths alone.
    if (table != nullptr)
    {
        const int tableWidth = table->getWidth();
        for (size_t i = 0; i < columnRatios.size(); ++i)
            table->getHeader().setColumnWidth ((int) i + 1, (int) (columnRatios[i] * (float) tableWidth));
    }
}

void PresetContent::childBoundsChanged (juce::Component* child)
{
    if (child != &tree)
        return;
    int width = tree.getWidth();
    // The tree may take half the body, but minTreeWidth wins in a small one. At 1000 wide, a drag
    // to 600 ends at 490; at 360 wide, half is 170 and the tree gets 190.
    const int half = (getWidth() - 20) / 2;
    if (width > half)
        width = std::max (half, minTreeWidth);
    if (width < minTreeWidth)
        width = minTreeWidth;
    treeWidth = width;
    // setSize() enters this method again. The width is then already within the limits, so the
    // nested call goes straight to the layout and the recursion ends.
    if (width != tree.getWidth())
        tree.setSize (width, tree.getHeight());
    layOutAfterTree (tree.getHeight());
}

void PresetContent::paintCaption (juce::Graphics& g, const juce::String& key, const juce::Component& box) const
{
    const auto text = juce::translate (key);
    // Measured in the text font, so the caller must have set that font on g. The caption ends 10
    // pixels left of the box.
    const int w = textWidth (text);
    g.drawText (text, box.getX() - w - 10, box.getY(), w, 26, juce::Justification::centred, false);
}

void PresetContent::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    const auto titleFont = (ZnLookAndFeelWhite::isChinese() ? ZnLookAndFeelWhite::titleCNFontInfo_
                                                            : ZnLookAndFeelWhite::titleENFontInfo_).getFont();
    g.setFont (titleFont);
    g.setColour (ZnLookAndFeelWhite::titleColour_);
    g.drawText (libraryTitle, 65, 25, (int) std::ceil (titleFont.getStringWidthFloat (libraryTitle)), 18,
                juce::Justification::centred, true);
    // Switches back from the title font before the caption, whose width is measured in this one.
    g.setFont (ZnLookAndFeelWhite::textFontInfo().getFont());
    g.setColour (ZnLookAndFeelWhite::textColour_);
    paintCaption (g, "Cat", *categoryFilter);
}

void PresetContent::comboBoxChanged (juce::ComboBox*)
{
    doFiltering();
}

void PresetContent::labelTextChanged (juce::Label*)
{
    doFiltering();
}

void PresetContent::buttonClicked (juce::Button* b)
{
    if (b == searchButton.get())
    {
        doFiltering();
    }
    else if (b == refreshButton.get())
    {
        // Comes first, so that doFiltering() takes its rows from the refreshed library.
        manager.refreshContent();
        doFiltering();
        tree.update (true);
    }
    else if (b == folderButton.get())
    {
        chooseFolder();
    }
}

void PresetContent::chooseFolder()
{
    ZnDialogService::FileRequest request;
    request.folder = true;
    request.title = folderChooserTitle;
    // A juce::File must be made from an absolute path; with any other root the chooser gets no
    // starting place.
    if (juce::File::isAbsolutePath (manager.root.path))
        request.initialLocation = juce::File (manager.root.path);
    // The answer may come after the body was deleted, hence the SafePointer. An empty File changes
    // nothing.
    ZnDialogService::get().chooseFile (request, [self = juce::Component::SafePointer<PresetContent> (this)] (const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            self->useFolder (chosen.getFullPathName());
    });
}

void PresetContent::useFolder (const juce::String& folder)
{
    // A kind without an entry in the map still changes folder, but the choice is not stored.
    const auto key = ZnPresetManager::presetPathMap_.find ((int) kind);
    if (key != ZnPresetManager::presetPathMap_.end())
        ZnProperty::setKey ("info", LocalAppInfo::getInstance().getAppName(), key->second, folder);
    if (folder.isNotEmpty())
    {
        manager.fillTreeNode (manager.root, folder, false);
        manager.refreshPresetList();
        // Nothing of the old folder stays current: the next save dialog
        // offers the new folder.
        manager.currentIndex = -1;
        manager.currentFolder_ = folder;
        // extensions must hold at least one entry. Folder "/lib", name "Warm" and extension "xml"
        // give "/lib/Warm.xml".
        manager.presetTemplate.path = folder + "/" + manager.presetTemplate.name + "." + manager.extensions[0];
    }
    folderButton->setButtonText (folder);
    tree.update (false);
    // The tree is asked for its folder only after its update.
    filterList (manager.getPresets (tree.getCurrentFolder()));
}
