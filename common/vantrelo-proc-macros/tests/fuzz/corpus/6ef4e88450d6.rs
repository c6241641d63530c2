#! struct S;
