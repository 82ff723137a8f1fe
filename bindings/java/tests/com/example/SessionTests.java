package com.example;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.stream.Stream;

/**
 * Runs one session case on the JVM: {@code SessionTests CASE RESOURCES SCRATCH}, or lists the
 * cases with {@code --list}. RESOURCES is the sample resource directory, SCRATCH an empty folder.
 */
public final class SessionTests {
    private interface SessionCase {
        void run(Path resources, Path scratch) throws Exception;
    }

    private static final Map<String, SessionCase> Cases = new LinkedHashMap<>();

    static {
        Cases.put("Initiate", AvatarCases::initiate);
        Cases.put("Accessories", AvatarCases::accessories);
        Cases.put("SkinErrors", AvatarCases::skin);
        Cases.put("AnimationAndFace", AvatarCases::animation);
        Cases.put("UnicodeIds", AvatarCases::unicodeIds);
        Cases.put("Export", ExportCases::export);
        Cases.put("HostFaults", HostClassCases::hostFaults);
        Cases.put("ContextClassLoader", HostClassCases::contextClassLoader);
        Cases.put("Player", PlayerCases::player);
        Cases.put("SecondPlayer", PlayerCases::secondPlayer);
    }

    private SessionTests() {}

    public static void main(String[] args) throws Exception {
        if (args.length == 1 && args[0].equals("--list")) {
            for (String name : Cases.keySet()) System.out.println(name);
            return;
        }
        SessionCase session = args.length == 3 ? Cases.get(args[0]) : null;
        if (session == null) {
            System.err.println("usage: SessionTests --list | CASE RESOURCES SCRATCH; cases: " + Cases.keySet());
            System.exit(2);
        }
        Path scratch = Paths.get(args[2]);
        if (Files.exists(scratch)) {
            // Deepest first, so that each folder is empty when its turn comes.
            try (Stream<Path> old = Files.walk(scratch)) {
                for (Path file : (Iterable<Path>) old.sorted(Comparator.reverseOrder())::iterator) Files.delete(file);
            }
        }
        Files.createDirectories(scratch);
        session.run(Paths.get(args[1]).toAbsolutePath(), scratch.toAbsolutePath());
        System.out.println(args[0] + ": passed");
    }
}
