// Reading dialog templates. Layout of the DIALOG form: the DLGTEMPLATE header (style, extended
// style, item count, x, y, cx, cy), then the menu, class and title fields, then with DS_SETFONT
// the point size and the face name; each item starts on a DWORD boundary with DLGITEMTEMPLATE
// (style, extended style, x, y, cx, cy, a WORD id), its class and title fields and a WORD that
// gives the size of its creation data. The DIALOGEX form begins with version 1 and signature
// 0xFFFF, a help id, the extended style and the style, its font adds weight, italic and charset,
// and its items carry a help id, a DWORD id and a byte count of creation data. A field is a
// 0x0000 WORD (none), 0xFFFF followed by an ordinal, or a zero-terminated UTF-16 name.
#include "dialog_template.h"

#include <cstring>

namespace user {
namespace {

class TemplateReader {
  public:
    explicit TemplateReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    bool Word(WORD* value) { return Raw(value, sizeof *value); }
    bool Dword(DWORD* value) { return Raw(value, sizeof *value); }
    bool Short(short* value) { return Raw(value, sizeof *value); }
    bool Byte(BYTE* value) { return Raw(value, sizeof *value); }

    bool Text(std::u16string* text) {
        text->clear();
        for (;;) {
            WORD c = 0;
            if (!Word(&c)) return false;
            if (c == 0) return true;
            text->push_back(static_cast<char16_t>(c));
        }
    }

    bool Field(NameOrOrdinal* field) {
        WORD first = 0;
        if (!Word(&first)) return false;
        *field = NameOrOrdinal{};
        if (first == 0) return true;
        if (first == 0xFFFF) {
            field->isOrdinal = true;
            return Word(&field->ordinal);
        }
        field->name.push_back(static_cast<char16_t>(first));
        std::u16string rest;
        if (!Text(&rest)) return false;
        field->name += rest;
        return true;
    }

    bool Skip(std::size_t count) {
        if (count > bytes_.size() - offset_) return false;
        offset_ += count;
        return true;
    }

    // Alignment counts from the template's start, which the caller keeps DWORD-aligned.
    bool Align(std::size_t boundary) {
        std::size_t pad = (boundary - offset_ % boundary) % boundary;
        return Skip(pad);
    }

    bool Bytes(std::size_t count, std::vector<WORD>* out, std::size_t leadingBytes) {
        if (count > bytes_.size() - offset_) return false;
        out->assign((leadingBytes + count + 1) / 2, 0);
        std::memcpy(reinterpret_cast<std::byte*>(out->data()) + leadingBytes,
                    bytes_.data() + offset_, count);
        offset_ += count;
        return true;
    }

  private:
    bool Raw(void* value, std::size_t size) {
        if (size > bytes_.size() - offset_) return false;
        std::memcpy(value, bytes_.data() + offset_, size);
        offset_ += size;
        return true;
    }

    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
};

bool ReadHeader(TemplateReader& in, DialogTemplate& dialog, WORD* count) {
    WORD version = 0, signature = 0;
    TemplateReader probe = in;
    if (probe.Word(&version) && probe.Word(&signature) && version == 1 && signature == 0xFFFF) {
        in = probe;
        dialog.extended = true;
        if (!in.Dword(&dialog.helpId) || !in.Dword(&dialog.exStyle) || !in.Dword(&dialog.style)) {
            return false;
        }
    } else if (!in.Dword(&dialog.style) || !in.Dword(&dialog.exStyle)) {
        return false;
    }
    return in.Word(count) && in.Short(&dialog.x) && in.Short(&dialog.y) && in.Short(&dialog.cx) &&
           in.Short(&dialog.cy);
}

bool ReadFont(TemplateReader& in, DialogTemplate& dialog) {
    if (!(dialog.style & DS_SETFONT)) return true;
    DialogFont font;
    WORD points = 0;
    if (!in.Word(&points)) return false;
    font.pointSize = points;
    if (dialog.extended) {
        WORD weight = 0;
        BYTE italic = 0;
        if (!in.Word(&weight) || !in.Byte(&italic) || !in.Byte(&font.charset)) return false;
        font.weight = weight;
        font.italic = italic != 0;
    }
    if (!in.Text(&font.face)) return false;
    dialog.font = std::move(font);
    return true;
}

bool ReadCreationData(TemplateReader& in, bool extended, DialogItem& item) {
    WORD size = 0;
    if (!in.Word(&size)) return false;
    if (size == 0) return true;
    if (extended) {
        // A byte count of the data that follows; the control receives it behind a size WORD.
        if (!in.Bytes(size, &item.creationData, sizeof(WORD))) return false;
        item.creationData[0] = static_cast<WORD>(size + sizeof(WORD));
        return true;
    }
    // The classic form: the WORD just read is the first WORD of the data, and counts itself.
    if (size < sizeof(WORD)) return false;
    if (!in.Bytes(size - sizeof(WORD), &item.creationData, sizeof(WORD))) return false;
    item.creationData[0] = size;
    return true;
}

bool ReadItem(TemplateReader& in, bool extended, DialogItem& item) {
    if (!in.Align(4)) return false;
    if (extended) {
        if (!in.Dword(&item.helpId) || !in.Dword(&item.exStyle) || !in.Dword(&item.style)) {
            return false;
        }
    } else if (!in.Dword(&item.style) || !in.Dword(&item.exStyle)) {
        return false;
    }
    if (!in.Short(&item.x) || !in.Short(&item.y) || !in.Short(&item.cx) || !in.Short(&item.cy)) {
        return false;
    }
    if (extended) {
        if (!in.Dword(&item.id)) return false;
    } else {
        WORD id = 0;
        if (!in.Word(&id)) return false;
        item.id = id;
    }
    return in.Field(&item.className) && in.Field(&item.title) &&
           ReadCreationData(in, extended, item);
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes) {
    TemplateReader in(bytes);
    DialogTemplate dialog;
    WORD count = 0;
    if (!ReadHeader(in, dialog, &count) || !in.Field(&dialog.menu) ||
        !in.Field(&dialog.className) || !in.Text(&dialog.title) || !ReadFont(in, dialog)) {
        return std::nullopt;
    }
    dialog.items.resize(count);
    for (DialogItem& item : dialog.items) {
        if (!ReadItem(in, dialog.extended, item)) return std::nullopt;
    }
    return dialog;
}

std::u16string PredefinedClassName(WORD ordinal) {
    switch (ordinal) {
        case 0x0080:
            return u"Button";
        case 0x0081:
            return u"Edit";
        case 0x0082:
            return u"Static";
        case 0x0083:
            return u"ListBox";
        case 0x0084:
            return u"ScrollBar";
        case 0x0085:
            return u"ComboBox";
        default:
            return {};
    }
}

}  // namespace user
