! A refused statement three calls down: the trace-back names each of flang's routines by its
! source name, the module procedure with its module, the internal procedure by its own name.
module tables
  implicit none
contains
  subroutine fill(n)
    integer, intent(in) :: n
    ! WAIT: a statement both bridges refuse alike.
    if (n > 0) wait(10)
    write(*,*) n
  end subroutine fill
end module tables

subroutine poke(n)
  use tables
  implicit none
  integer, intent(in) :: n
  call fill(n)
  write(*,*) n
end subroutine poke

program callers
  implicit none
  integer :: n
  read(*,*) n
  call inner
  write(*,*) n
contains
  subroutine inner
    call poke(n)
    write(*,*) n
  end subroutine inner
end program callers
