package com.example;

import com.lumek.avatar.LogListener;
import java.util.ArrayList;
import java.util.List;

/** A log listener that keeps each line with the name of the thread it came on. */
public final class RecordingListener implements LogListener {
    private final List<String> _lines = new ArrayList<>();
    private final boolean _throws;

    public RecordingListener(boolean throwsAfterRecording) {
        _throws = throwsAfterRecording;
    }

    @Override
    public synchronized void onLog(int level, String message) {
        _lines.add(level + " " + message + " @" + Thread.currentThread().getName());
        if (_throws) throw new IllegalStateException("the listener refuses the line");
    }

    public synchronized String[] lines() {
        return _lines.toArray(new String[0]);
    }
}
