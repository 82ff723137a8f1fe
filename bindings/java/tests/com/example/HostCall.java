package com.example;

/** One call the module made on a host class: the method and its argument (null for none). */
final class HostCall {
    final String method;
    final String argument;

    HostCall(String method, String argument) {
        this.method = method;
        this.argument = argument;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof HostCall)) return false;
        HostCall call = (HostCall) other;
        return method.equals(call.method) && (argument == null ? call.argument == null : argument.equals(call.argument));
    }

    @Override
    public int hashCode() {
        return method.hashCode() * 31 + (argument == null ? 0 : argument.hashCode());
    }

    @Override
    public String toString() {
        return argument == null ? method + "()" : method + "(" + Check.quote(argument) + ")";
    }
}
