package com.gamecore.shell;

import java.io.BufferedReader;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * A scripted list of input events, one per line: the frame before which it is delivered,
 * the event and its arguments. Blank lines and lines starting with '#' are skipped.
 *
 * <pre>
 *   10 down ID X Y      20 key KEYCODE       30 pause
 *   11 move ID X Y      21 text WORDS...     31 resume
 *   12 up ID X Y        22 delete            40 lua CODE...
 *   13 cancel ID X Y                          50 exit
 *                                             51 save NAME
 * </pre>
 */
final class TouchScript {
    static final class Event {
        final int frame;
        final String kind;
        final String[] args;
        final String rest;

        Event(int frame, String kind, String[] args, String rest) {
            this.frame = frame;
            this.kind = kind;
            this.args = args;
            this.rest = rest;
        }
    }

    private final List<Event> events = new ArrayList<>();

    static TouchScript read(Path path) throws IOException {
        TouchScript script = new TouchScript();
        if (path == null) return script;
        try (BufferedReader in = Files.newBufferedReader(path, StandardCharsets.UTF_8)) {
            String line;
            int number = 0;
            while ((line = in.readLine()) != null) {
                number++;
                String trimmed = line.trim();
                if (trimmed.isEmpty() || trimmed.startsWith("#")) continue;
                String[] head = trimmed.split("\\s+", 3);
                if (head.length < 2) throw new IOException(path + ":" + number + ": needs a frame and an event");
                int frame;
                try {
                    frame = Integer.parseInt(head[0]);
                } catch (NumberFormatException e) {
                    throw new IOException(path + ":" + number + ": bad frame number " + head[0]);
                }
                String rest = head.length > 2 ? head[2] : "";
                String[] args = rest.isEmpty() ? new String[0] : rest.split("\\s+");
                script.events.add(new Event(frame, head[1], args, rest));
            }
        }
        return script;
    }

    List<Event> eventsAt(int frame) {
        List<Event> due = new ArrayList<>();
        for (Event e : events) {
            if (e.frame == frame) due.add(e);
        }
        return due;
    }
}
