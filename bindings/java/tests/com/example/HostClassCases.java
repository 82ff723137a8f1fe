package com.example;

import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Collections;

/** How host classes are found, and how the failures of their calls are reported while the session goes on. */
final class HostClassCases {
    private HostClassCases() {}

    private static final String[][] Faults = {
        {"com.example.ThrowingHost",
            "Host call com.example.ThrowingHost.onInitiated() threw java.lang.IllegalStateException: the host refuses onInitiated"},
        {"com.example.ReentrantHost",
            "Host call com.example.ReentrantHost.onInitiated() threw java.lang.IllegalStateException:"
                + " The LumekPlayer was called from inside one of its own host calls"},
        {"com.example.PartialHost",
            "Host call com.example.PartialHost.onInitiated() failed: java.lang.NoSuchMethodError"},
        {"com.example.NoSuchHost",
            "Host call com.example.NoSuchHost.onInitiated() failed: java.lang.ClassNotFoundException: com.example.NoSuchHost"},
    };

    /** A host method that throws or calls the player back, a missing method, a missing class. */
    static void hostFaults(Path resources, Path scratch) {
        try (Session session = new Session(resources)) {
            ReentrantHost.player = session.player;
            for (String[] fault : Faults) {
                String reflection = fault[0];
                String report = fault[1];
                session.player.sendCommand("Initiate", session.configuration(reflection));
                String reported = session.awaitReport(report);
                Check.equal(Collections.singletonList(reported), session.reports(), "the reports of " + reflection);
                Check.equal(Collections.<HostCall>emptyList(), Host.take(), "what com.example.Host heard");
                // The player is still whole and answers the next host class it binds.
                session.initiate();
                Check.equal(Collections.singletonList(reported), session.reports(), "the reports after " + reflection);
                session.clearReports();
            }
        }
    }

    /**
     * The host class is found through the context class loader of the thread that made the
     * player: a class in a jar that only that loader sees answers.
     */
    static void contextClassLoader(Path resources, Path scratch) throws IOException {
        URL jar = Paths.get(System.getProperty("lumek.test.loaderHostJar")).toUri().toURL();
        Thread thread = Thread.currentThread();
        ClassLoader before = thread.getContextClassLoader();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar}, SessionTests.class.getClassLoader())) {
            thread.setContextClassLoader(loader);
            try (Session session = new Session(resources)) {
                thread.setContextClassLoader(before);
                session.player.sendCommand("Initiate", session.configuration("com.example.loader.LoaderHost"));
                Check.equal(Collections.singletonList(new HostCall("onInitiated", null)), session.awaitCall("onInitiated"),
                        "the callbacks of Initiate through com.example.loader.LoaderHost");
                Check.equal(Collections.singletonList(new HostCall("onSetAvatarAnimation", null)),
                        session.send("SetAvatarAnimation", "wave"), "the answer to SetAvatarAnimation");
                Check.equal(Collections.<String>emptyList(), session.reports(), "the reports");
            }
        } finally {
            thread.setContextClassLoader(before);
        }
    }
}
